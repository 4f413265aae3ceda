/*
 * Turns text into positioned glyphs, one paragraph at a time, behind a cache. shape() looks the
 * text up first and, on a miss, sanitises it, splits it at line breaks and has shapeParagraph
 * itemise and shape each piece. All runs go through the one HarfBuzz buffer, so a run's glyphs are
 * copied out before the next run starts.
 */
#include "platform/render/text_shaper.h"

#include "platform/render/text_runs.h"
#include "platform/ui/utf8.h"

namespace habitaro {

TextShaper::TextShaper(FontSet& fonts) : fonts_(fonts), buffer_(hb_buffer_create()) {}

std::shared_ptr<const ShapedText> TextShaper::shape(std::string_view text, int pixelSize) {
  // The key is the text as passed in, so a hit skips sanitising too.
  if (auto* cached = cache_.find(KeyView{text, pixelSize})) return *cached;

  auto shaped = std::make_shared<ShapedText>();
  shaped->pixelSize = pixelSize;
  const std::string clean = sanitizeUtf8(text);
  std::size_t begin = 0;
  while (true) {
    // The piece after the last break is kept even when empty: "a\n" gives two paragraphs and ""
    // gives one.
    const std::size_t end = clean.find('\n', begin);
    std::string paragraph =
        clean.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    shaped->paragraphs.push_back(shapeParagraph(std::move(paragraph), pixelSize));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return cache_.insert(Key{std::string(text), pixelSize}, std::move(shaped));
}

ShapedParagraph TextShaper::shapeParagraph(std::string paragraph, int pixelSize) {
  ShapedParagraph result;
  const ItemizedParagraph items = itemizeParagraph(paragraph, fonts_);
  result.rightToLeft = items.rightToLeft;
  hb_buffer_t* buffer = buffer_.get();
  for (const TextRun& run : items.runs) {
    // Clearing also resets direction, script and language, so a Common run does not inherit the
    // script of the run before it.
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, paragraph.data(), static_cast<int>(paragraph.size()), run.begin,
                       static_cast<int>(run.end - run.begin));
    hb_buffer_set_direction(buffer, run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (run.script != HB_SCRIPT_COMMON) hb_buffer_set_script(buffer, run.script);
    // Fills in what is still unset: the language (from the locale) and, for runs of Common
    // characters only, the script.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(fonts_.face(run.font).shapingFont(pixelSize), buffer, nullptr, 0);
    ++shapingCalls_;

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    ShapedRun shapedRun;
    shapedRun.begin = run.begin;
    shapedRun.end = run.end;
    shapedRun.rightToLeft = run.rightToLeft;
    shapedRun.glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      // After hb_shape `codepoint` holds a glyph id. Clusters count bytes from the paragraph's
      // start, not the run's: two Hebrew letters at bytes 3 and 5 give clusters 5, 3 in visual
      // order.
      shapedRun.glyphs.push_back({infos[i].codepoint, infos[i].cluster, positions[i].x_advance,
                                  positions[i].x_offset, positions[i].y_offset, run.font});
    }
    result.runs.push_back(std::move(shapedRun));
  }
  // Moved last, because each pass of the loop reads the paragraph's bytes.
  result.text = std::move(paragraph);
  return result;
}

}  // namespace habitaro
