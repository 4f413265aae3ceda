/*
 * Classifies the decoded characters by script and strength, settles a direction for each, lets
 * shared characters borrow a script from neighbours of the same direction, and then picks fonts.
 * Script borrowing compares resolved directions, so resolveDirections has to run first. Neighbours
 * that agree on direction, script and font are merged, which makes the runs contiguous; an empty
 * paragraph has none.
 */
#include "platform/render/text_runs.h"

#include "platform/ui/utf8.h"

namespace habitaro {

namespace {

// Mark is provisional: resolveDirections replaces it before its last loop, which would take a
// leftover Mark for left-to-right.
enum class Strength : std::uint8_t { LeftToRight, RightToLeft, Neutral, Mark };

struct Character {
  char32_t code = 0;
  std::uint32_t begin = 0;
  hb_script_t script = HB_SCRIPT_COMMON;  // own script, Common or Inherited included
  Strength strength = Strength::Neutral;
  bool rightToLeft = false;  // resolved
};

bool isRightToLeftScript(hb_script_t script) {
  switch (script) {
    case HB_SCRIPT_HEBREW:
    case HB_SCRIPT_ARABIC:
    case HB_SCRIPT_SYRIAC:
    case HB_SCRIPT_THAANA:
    case HB_SCRIPT_NKO:
    case HB_SCRIPT_SAMARITAN:
    case HB_SCRIPT_MANDAIC:
    case HB_SCRIPT_ADLAM:
    case HB_SCRIPT_HANIFI_ROHINGYA:
    case HB_SCRIPT_YEZIDI:
      return true;
    default:
      return false;
  }
}

bool isShared(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// The category is tested before the script, so a digit of a right-to-left script is still
// LeftToRight and a Hebrew vowel point is Mark, not RightToLeft.
Strength strengthOf(hb_unicode_funcs_t* unicode, char32_t code, hb_script_t script) {
  const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, code);
  switch (category) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return Strength::Mark;
    case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
      return Strength::LeftToRight;
    default:
      break;
  }
  if (isShared(script)) return Strength::Neutral;
  return isRightToLeftScript(script) ? Strength::RightToLeft : Strength::LeftToRight;
}

void resolveDirections(std::vector<Character>& characters, bool& baseRightToLeft) {
  baseRightToLeft = false;
  for (const Character& c : characters) {
    if (c.strength == Strength::LeftToRight || c.strength == Strength::RightToLeft) {
      baseRightToLeft = c.strength == Strength::RightToLeft;
      break;
    }
  }
  // Marks follow the character before them.
  Strength previous = Strength::Neutral;
  // `previous` is updated after the substitution, so stacked marks all get the strength of their
  // base; a mark opening the paragraph becomes Neutral.
  for (Character& c : characters) {
    if (c.strength == Strength::Mark) c.strength = previous;
    previous = c.strength;
  }
  // Neutrals between equal strong directions take that direction, others the base direction.
  std::size_t i = 0;
  while (i < characters.size()) {
    if (characters[i].strength != Strength::Neutral) {
      characters[i].rightToLeft = characters[i].strength == Strength::RightToLeft;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < characters.size() && characters[end].strength == Strength::Neutral)
      ++end;
    // The stretch is maximal, so its neighbours are strong; a paragraph edge counts as the base
    // direction. With a left-to-right base, a space between a Hebrew letter and a digit has true
    // before and false after, so it gets false.
    const bool before = i == 0 ? baseRightToLeft : characters[i - 1].rightToLeft;
    const bool after = end == characters.size() ? baseRightToLeft
                                                : characters[end].strength == Strength::RightToLeft;
    const bool direction = before == after ? before : baseRightToLeft;
    for (; i < end; ++i)
      characters[i].rightToLeft = direction;
  }
}

}  // namespace

ItemizedParagraph itemizeParagraph(std::string_view paragraph, const FontSet& fonts) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<Character> characters;
  for (std::size_t at = 0; at < paragraph.size();) {
    Character c;
    // Stored before decodeUtf8 moves `at` on to the next character.
    c.begin = static_cast<std::uint32_t>(at);
    c.code = decodeUtf8(paragraph, at);  // the caller sanitised the text
    c.script = hb_unicode_script(unicode, c.code);
    c.strength = strengthOf(unicode, c.code, c.script);
    characters.push_back(c);
  }

  ItemizedParagraph result;
  resolveDirections(characters, result.rightToLeft);

  // Scripts: shared characters join the run's script before them, or the one after them.
  std::vector<hb_script_t> scripts(characters.size());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    scripts[i] = characters[i].script;
    // Reading scripts[i - 1] carries a script over several shared characters in a row. The
    // direction test keeps digits after Hebrew from being labelled Hebrew.
    if (isShared(scripts[i]) && i > 0 &&
        characters[i - 1].rightToLeft == characters[i].rightToLeft) {
      scripts[i] = scripts[i - 1];
    }
  }
  // Going backwards fills shared characters that had no script before them: in "(ab" the bracket
  // becomes Latin, leaving no script change at the first letter.
  for (std::size_t i = characters.size(); i-- > 1;) {
    if (isShared(scripts[i - 1]) && !isShared(scripts[i]) &&
        characters[i - 1].rightToLeft == characters[i].rightToLeft) {
      scripts[i - 1] = scripts[i];
    }
  }

  FontIndex previousFont = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const Character& c = characters[i];
    FontIndex font = 0;
    // An inherited mark keeps the font before it without asking has(): a font change would start a
    // new run and shape the mark apart from its base.
    if (i > 0 && c.script == HB_SCRIPT_INHERITED) {
      font = previousFont;
    } else if (i > 0 && isShared(c.script) && fonts.has(previousFont, c.code)) {
      font = previousFont;
    } else {
      font = fonts.fontFor(c.code);
    }
    previousFont = font;
    // Inherited and Unknown leftovers become Common, so they compare equal when runs are merged.
    const hb_script_t script = isShared(scripts[i]) ? HB_SCRIPT_COMMON : scripts[i];
    // The character's bytes end where the next one begins.
    const std::uint32_t end = i + 1 < characters.size()
                                  ? characters[i + 1].begin
                                  : static_cast<std::uint32_t>(paragraph.size());
    if (!result.runs.empty()) {
      TextRun& last = result.runs.back();
      if (last.rightToLeft == c.rightToLeft && last.script == script && last.font == font) {
        last.end = end;
        continue;
      }
    }
    TextRun run;
    run.begin = c.begin;
    run.end = end;
    run.rightToLeft = c.rightToLeft;
    run.script = script;
    run.font = font;
    result.runs.push_back(run);
  }
  return result;
}

}  // namespace habitaro
