/*
 * Shapes strings with real fonts, lays them out in a rect and checks where glyphs, lines and
 * carets end up. Text goes through the shaper, which yields paragraphs of runs of glyphs, and then
 * through layoutText, which turns them into pixel positions. Expected values are mostly worked out
 * from the same fonts' metrics and advances rather than written as fixed pixels. Other tests look
 * at the shaper alone: its fallback fonts, its joined letters and its cache.
 */
#include "platform/render/text_layout.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/font_set.h"
#include "platform/render/text_shaper.h"

namespace habitaro {
namespace {

constexpr int kSize = 20;

// Shaping and layout need fonts but no GPU.
class TextLayoutTest : public ::testing::Test {
 protected:
  // The ellipsis is shaped along with the text, at the same size, because layoutText takes it as
  // an argument whether or not the text turns out to fit.
  TextLayout layout(const std::string& text, int width, int height,
                    TextAlign alignment = TextAlign::UpperLeft, TextFlow flow = TextFlow::Wrap) {
    return layoutText(*shaper.shape(text, kSize), *shaper.shape("\xE2\x80\xA6", kSize),
                      fonts.main().metrics(kSize), width, height, alignment, flow);
  }

  // Gives the glyph the main font maps to the character by itself, or 0 if it has none. Shaping
  // may pick another glyph, such as a joined Arabic form, which this lookup would not find.
  std::uint32_t glyphOf(char32_t character) {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(fonts.main().shapingFont(kSize), character, &glyph);
    return glyph;
  }

  // The x of the main-font glyph drawing `character` (unique in the text), -1 when absent.
  int xOf(const TextLayout& placed, char32_t character) {
    const std::uint32_t glyph = glyphOf(character);
    for (const PlacedGlyph& g : placed.glyphs) {
      // Glyph numbers belong to one font, so the same number from a fallback font would be a
      // different character.
      if (g.font == 0 && g.glyph == glyph) return g.x;
    }
    return -1;
  }

  // Advance of the whole text on one line, in pixels.
  int widthOf(const std::string& text) {
    int width = 0;
    for (const auto& paragraph : shaper.shape(text, kSize)->paragraphs) {
      for (const auto& run : paragraph.runs) {
        for (const auto& glyph : run.glyphs)
          width += glyph.advance;
      }
    }
    // Advances are in 1/64 pixel; adding 32 rounds to the nearest pixel: 1000 gives 1032 / 64 =
    // 16.
    return (width + 32) / 64;
  }

  // The distinct heights at which glyphs stand. An empty line has no glyphs and adds none, so this
  // can be fewer than lineCount.
  static std::set<int> baselines(const TextLayout& placed) {
    std::set<int> ys;
    for (const PlacedGlyph& g : placed.glyphs)
      ys.insert(g.y);
    return ys;
  }

  // Must stay ahead of the shaper, which is built from it: members are initialised in the order
  // they are declared.
  FontSet fonts{FontSettings{}};
  TextShaper shaper{fonts};
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksWordsLongerThanTheLine) {
  const int twoWords = widthOf("alpha beta");
  const TextLayout wrapped = layout("alpha beta gamma", twoWords + 2, 500);
  EXPECT_EQ(wrapped.lineCount, 2);
  EXPECT_EQ(baselines(wrapped).size(), 2u);
  // 5 + 4 + 5 letters and the one space inside the first line.
  EXPECT_EQ(wrapped.glyphs.size(), 15u);  // the space at the break hangs and is not drawn
  EXPECT_FALSE(wrapped.truncated);
  EXPECT_EQ(xOf(wrapped, 'g'), 0);  // "gamma" starts the second line

  const TextLayout broken = layout("abcdefghijklmnopqrstuvwxyz", 60, 500);
  EXPECT_GE(broken.lineCount, 3);
  for (const PlacedGlyph& g : broken.glyphs)
    EXPECT_LT(g.x, 60);

  const TextLayout paragraphs = layout("one\n\ntwo", 500, 500);
  EXPECT_EQ(paragraphs.lineCount, 3);  // an empty line keeps its place
}

TEST_F(TextLayoutTest, AlignsTheLineAndTheBlockInTheRect) {
  const int width = widthOf("Hi");
  const LineMetrics m = fonts.main().metrics(kSize);
  const int ascender = m.ascender / 64;
  const int descender = m.descender / 64;
  const int left = 0;
  const int centre = (300 - width) / 2;
  const int right = 300 - width;
  const int upper = 200 - ascender;
  // Centres a block of ascender - descender, then goes down one ascender from its top to the
  // baseline. The descender is negative: with 18 and -5, the block's top is at (200 + 23) / 2 =
  // 111 and the baseline at 93.
  const int middle = (200 + ascender - descender) / 2 - ascender;
  const int lower = -descender;
  struct Case {
    TextAlign alignment;
    int x;
    int baseline;
  };
  for (const Case& c :
       {Case{TextAlign::UpperLeft, left, upper}, Case{TextAlign::UpperCenter, centre, upper},
        Case{TextAlign::UpperRight, right, upper}, Case{TextAlign::MiddleLeft, left, middle},
        Case{TextAlign::MiddleCenter, centre, middle}, Case{TextAlign::MiddleRight, right, middle},
        Case{TextAlign::LowerLeft, left, lower}, Case{TextAlign::LowerCenter, centre, lower},
        Case{TextAlign::LowerRight, right, lower}}) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    const TextLayout placed = layout("Hi", 300, 200, c.alignment);
    ASSERT_EQ(placed.glyphs.size(), 2u);
    EXPECT_NEAR(placed.glyphs[0].x, c.x, 1);
    EXPECT_NEAR(placed.glyphs[0].y, c.baseline, 1);
  }
}

TEST_F(TextLayoutTest, TextThatDoesNotFitEndsWithAnEllipsisInsideTheRect) {
  const std::string sentence = "The quick brown fox jumps over the lazy dog";
  const LineMetrics m = fonts.main().metrics(kSize);
  // The division drops a fraction of a pixel; the extra 1 makes up for it so that one line surely
  // fits.
  const int oneLine = (m.ascender - m.descender) / 64 + 1;
  const int ellipsis = glyphOf(U'\u2026');

  const TextLayout single = layout(sentence, 150, oneLine);
  EXPECT_TRUE(single.truncated);
  EXPECT_EQ(single.lineCount, 1);
  ASSERT_FALSE(single.glyphs.empty());
  EXPECT_EQ(single.glyphs.back().glyph, static_cast<std::uint32_t>(ellipsis));
  // The ellipsis must fit with its full advance, so the text has to be cut early enough to leave
  // room for it.
  EXPECT_LE(single.glyphs.back().x + widthOf("\xE2\x80\xA6"), 150);
  EXPECT_EQ(baselines(single).size(), 1u);

  // One more line height makes room for a second line but not a third.
  const TextLayout two = layout(sentence, 150, oneLine + m.lineHeight / 64);
  EXPECT_TRUE(two.truncated);
  EXPECT_EQ(two.lineCount, 2);
  EXPECT_EQ(two.glyphs.back().glyph, static_cast<std::uint32_t>(ellipsis));

  const TextLayout roomy = layout(sentence, 150, 500);
  EXPECT_FALSE(roomy.truncated);
  EXPECT_NE(roomy.glyphs.back().glyph, static_cast<std::uint32_t>(ellipsis));
}

TEST_F(TextLayoutTest, PutsRightToLeftRunsInVisualOrder) {
  struct Case {
    std::string text;
    // A sample is enough, but each character must occur once in the text and come from the main
    // font, or xOf cannot place it.
    std::u32string leftToRight;  // characters in the order they must appear on screen
  };
  // Hebrew reads from the right, so its first letter gets the largest x of its run. The first
  // strong letter sets the direction of the line: "abc" stays left when it comes first, and is
  // also left when it follows Hebrew. Digits keep their own order, so 12 is not reversed.
  for (const Case& c : {
           Case{"\u05D0\u05D1\u05D2", U"\u05D2\u05D1\u05D0"},
           Case{"abc \u05D0\u05D1\u05D2 def", U"ac\u05D2\u05D0df"},
           Case{"\u05E9\u05DC\u05D5\u05DD abc", U"ac\u05DD\u05E9"},
           Case{"\u05D0\u05D1 12", U"12\u05D1\u05D0"},
           Case{"(\u05D0\u05D1)", U"\u05D1\u05D0"},
       }) {
    SCOPED_TRACE(c.text);
    const TextLayout placed = layout(c.text, 500, 100);
    // Below any valid x, so a first glyph at 0 passes.
    int previous = -1;
    for (const char32_t character : c.leftToRight) {
      const int x = xOf(placed, character);
      ASSERT_GE(x, 0) << "U+" << std::hex << static_cast<unsigned>(character) << " not drawn";
      EXPECT_GT(x, previous) << "U+" << std::hex << static_cast<unsigned>(character);
      previous = x;
    }
  }
}

TEST_F(TextLayoutTest, CharactersTheMainFontLacksComeFromAFallback) {
  // Without this the test could pass its glyph check and never need a fallback.
  ASSERT_FALSE(fonts.main().hasCharacter(U'\u0928'));  // Devanagari NA
  const auto shaped = shaper.shape("Hi \u0928\u092E\u0938\u094D\u0924\u0947", kSize);
  std::set<std::string> files;
  for (const auto& run : shaped->paragraphs.at(0).runs) {
    for (const auto& glyph : run.glyphs) {
      EXPECT_NE(glyph.glyph, 0u);  // no missing-glyph box
      files.insert(fonts.face(glyph.font).file().filename().string());
    }
  }
  EXPECT_TRUE(files.contains("DejaVuSans.ttf"));
  EXPECT_TRUE(files.contains("NotoSansDevanagari-Regular.ttf"));
}

TEST_F(TextLayoutTest, ArabicLettersJoin) {
  const auto glyphs = [&](const std::string& text) {
    std::vector<std::uint32_t> ids;
    for (const auto& run : shaper.shape(text, kSize)->paragraphs.at(0).runs) {
      for (const auto& glyph : run.glyphs)
        ids.push_back(glyph.glyph);
    }
    return ids;
  };
  const auto isolated = glyphs("\u0628");
  const auto joined = glyphs("\u0628\u0628\u0628");  // initial, medial, final forms
  ASSERT_EQ(isolated.size(), 1u);
  ASSERT_EQ(joined.size(), 3u);
  // The letter is the same three times, so three different glyphs show that its neighbours chose
  // the form.
  EXPECT_EQ(std::set<std::uint32_t>(joined.begin(), joined.end()).size(), 3u);
  for (const auto id : joined)
    EXPECT_NE(id, isolated[0]);
}

TEST_F(TextLayoutTest, ShapesEachTextAndSizeOnce) {
  // Calls the shaper directly: the fixture's layout would shape the ellipsis too and add to the
  // count.
  shaper.shape("Sofa \u05E9\u05DC\u05D5\u05DD", kSize);
  const std::uint64_t first = shaper.shapingCalls();
  EXPECT_EQ(first, 2u);  // a Latin run and a Hebrew run
  shaper.shape("Sofa \u05E9\u05DC\u05D5\u05DD", kSize);
  EXPECT_EQ(shaper.shapingCalls(), first);
  // The size is part of what is cached, so another size shapes both runs again.
  shaper.shape("Sofa \u05E9\u05DC\u05D5\u05DD", kSize + 1);
  EXPECT_EQ(shaper.shapingCalls(), first + 2);

  // Entries nobody asked for in a while are dropped.
  for (int i = 0; i < 400; ++i)
    shaper.endFrame();
  EXPECT_EQ(shaper.cachedTexts(), 0u);
}

// One-line layouts, as input fields make them.

TEST_F(TextLayoutTest, SingleLineNeverWrapsAndPutsEachCaretAtTheGlyphItPrecedes) {
  // Nine characters, each one glyph of its own: the k-th caret is the k-th glyph's pen.
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e, \xE2\x82\xAC"
      "5";  // Grüße, €5
  // The literal above is split because a hex escape would swallow a following e or 5 as further
  // digits. Its nine characters take 13 bytes, and the ten carets count characters: one before
  // each and one after the last.
  const TextLayout placed = layout(text, 40, 40, TextAlign::MiddleLeft, TextFlow::SingleLine);
  EXPECT_EQ(placed.lineCount, 1);
  EXPECT_FALSE(placed.truncated);
  ASSERT_EQ(placed.glyphs.size(), 9u);
  ASSERT_EQ(placed.carets.size(), 10u);
  for (std::size_t k = 0; k < placed.glyphs.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(placed.carets[k], placed.glyphs[k].x);
    EXPECT_EQ(placed.glyphs[k].y, placed.glyphs[0].y);
  }
  EXPECT_EQ(placed.lineLeft, 0);
  EXPECT_EQ(placed.carets.back(), placed.lineRight);
  EXPECT_NEAR(placed.lineRight, widthOf(text), 1);
  EXPECT_GT(placed.lineRight, 40);  // wider than the rect: the field scrolls it
  const LineMetrics m = fonts.main().metrics(kSize);
  EXPECT_NEAR(placed.lineTop - placed.lineBottom, (m.ascender - m.descender) / 64, 1);
}

TEST_F(TextLayoutTest, SingleLineCharactersOfOneClusterShareItsAdvance) {
  // "e" and a combining acute are drawn as one glyph; the caret between them still has a place.
  const TextLayout placed =
      layout("e\xCC\x81x", 300, 40, TextAlign::MiddleLeft, TextFlow::SingleLine);
  ASSERT_EQ(placed.glyphs.size(), 2u);
  ASSERT_EQ(placed.carets.size(), 4u);
  // Strictly growing: the caret inside the cluster may not fall on either of its edges.
  for (std::size_t k = 1; k < placed.carets.size(); ++k)
    EXPECT_GT(placed.carets[k], placed.carets[k - 1]) << k;
}

TEST_F(TextLayoutTest, SingleLineRightToLeftCaretsRunFromTheRightEdgeOfTheLine) {
  const TextLayout placed = layout("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 300, 40,
                                   TextAlign::MiddleLeft, TextFlow::SingleLine);  // שלום
  // Four letters of two bytes each give five carets. Left alignment places the line, while the
  // text's direction decides which end the first caret is at.
  ASSERT_EQ(placed.carets.size(), 5u);
  EXPECT_EQ(placed.carets.front(), placed.lineRight);
  EXPECT_EQ(placed.carets.back(), placed.lineLeft);
  for (std::size_t k = 1; k < placed.carets.size(); ++k)
    EXPECT_LT(placed.carets[k], placed.carets[k - 1]) << k;
}

TEST_F(TextLayoutTest, SingleLineAnEmptyLineHasOneCaretWhereTheAlignmentStartsIt) {
  struct Case {
    TextAlign alignment;
    int x;
  };
  // Only the horizontal part of the alignment matters here: 0, half and all of the width of 200.
  for (const Case& c : {Case{TextAlign::MiddleLeft, 0}, Case{TextAlign::MiddleCenter, 100},
                        Case{TextAlign::UpperRight, 200}}) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    const TextLayout placed = layout("", 200, 40, c.alignment, TextFlow::SingleLine);
    ASSERT_EQ(placed.carets.size(), 1u);
    EXPECT_EQ(placed.carets[0], c.x);
    // The line keeps a height without glyphs, so a caret there has an extent.
    EXPECT_GT(placed.lineTop, placed.lineBottom);
  }
}

}  // namespace
}  // namespace habitaro
