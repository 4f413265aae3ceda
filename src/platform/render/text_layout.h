#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/font_face.h"
#include "platform/render/text_shaper.h"
#include "platform/ui/text.h"

namespace habitaro {

// A glyph's origin (pen position on the baseline) in whole pixels from the lower-left corner of
// the text's rect, y up.
struct PlacedGlyph {
  FontIndex font = 0;
  std::uint32_t glyph = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// How text fills its rect: wrapped into lines (labels) or kept on one line (an input field, which
// scrolls it sideways instead).
enum class TextFlow { Wrap, SingleLine };

struct TextLayout {
  int pixelSize = 0;
  std::vector<PlacedGlyph> glyphs;
  int lineCount = 0;
  bool truncated = false;  // lines were left out and the last one shown ends with the ellipsis

  // SingleLine only, in whole pixels like the glyphs. carets[i] is the x of a caret before the
  // i-th character (code point) of the line, carets.back() the x after the last one; the line
  // spans lineLeft to lineRight (wider than the rect when it does not fit) and its box, from
  // the descender to the ascender, lineBottom to lineTop.
  std::vector<std::int32_t> carets;
  std::int32_t lineLeft = 0;
  std::int32_t lineRight = 0;
  std::int32_t lineBottom = 0;
  std::int32_t lineTop = 0;
};

// Places shaped text in a rect of `width` x `height` pixels:
// - lines wrap at spaces when the next word would pass the width (a word longer than the width
//   breaks between characters); spaces at a wrap hang past the end and do not count;
// - each line is put in visual order (runs reordered by their bidi levels);
// - lines are aligned left, centre or right and the block upper, middle or lower by `alignment`;
// - lines that do not fit the height are left out and the last line shown ends with `ellipsis`
//   (shortened until it fits); at least one line is shown. What still pokes out of the rect (one
//   line in a rect lower than it, a single character wider than the rect) the caller clips.
// With TextFlow::SingleLine only the first paragraph is placed, on one line that is never wrapped
// nor ellipsised however wide it is, and the caret positions are filled in: a character's leading
// edge (its left in a left-to-right run, its right in a right-to-left one), the characters of a
// cluster (a ligature, a letter and its marks) sharing its advance evenly.
TextLayout layoutText(const ShapedText& text, const ShapedText& ellipsis,
                      const LineMetrics& metrics, int width, int height, TextAlign alignment,
                      TextFlow flow = TextFlow::Wrap);

}  // namespace habitaro
