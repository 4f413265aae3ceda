/*
 * Draws the one-line label of an input field and, while the field is focused, its selection band
 * and blinking caret. draw lays the text out first and finishes early for an unfocused field.
 * Otherwise follow brings the remembered blink and scroll up to date, scrollToCaret turns the old
 * scroll into the new one, and that single value shifts band, glyphs and bar alike. They are
 * issued in that order, so the band lies under the text and the bar over it.
 */
#include "platform/render/field_text_drawer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace habitaro {

int scrollToCaret(int previous, int caret, int caretWidth, int lineLeft, int lineRight, int width) {
  const int end = lineRight + caretWidth;
  if (lineLeft >= 0 && end <= width) return 0;
  // Neither the space before a line that starts inside the rect nor more than the caret's room
  // after its end is ever scrolled into view.
  const int least = std::min(lineLeft, 0);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires. With width 100, caretWidth 3 and a line from 0 to 200, end is 203 and the range is 0
  // to 103. A caret at 200 then moves a scroll of 0 to 103, and a later caret at 50 pulls it back
  // to 50.
  int scroll = std::clamp(previous, least, std::max(least, end - width));
  if (caret + caretWidth > scroll + width) scroll = caret + caretWidth - width;
  // Tested last, so the caret's left edge wins when the bar is wider than the rect.
  if (caret < scroll) scroll = caret;
  return scroll;
}

void FieldTextDrawer::follow(const InputField& field, double now) {
  if (field_.get() != &field) {
    field_.reset(&field);
    edits_ = field.edits();
    blinkStart_ = now;
    scroll_ = 0;
    return;
  }
  if (field.edits() != edits_) {
    edits_ = field.edits();
    blinkStart_ = now;
  }
}

void FieldTextDrawer::draw(const Text& label, const InputField& field, int pixelSize,
                           int caretWidth, const Rect& rect, double now, TextDrawer& text,
                           QuadBatch& batch, FrameStats& stats) {
  const std::optional<PixelRect> found = textPixels(pixelSize, rect);
  if (!found) return;
  const PixelRect& pixels = *found;
  const auto placed =
      text.layoutIn(label.text, pixelSize, label.alignment, TextFlow::SingleLine, pixels, stats);
  // Without caret positions `last` would be -1 and the clamps below would get an inverted range.
  if (!field.focused() || placed->carets.empty()) {
    text.drawGlyphs(*placed, pixels, 0, label.color, batch, stats);
    return;
  }

  follow(field, now);
  const auto last = static_cast<int>(placed->carets.size()) - 1;
  const int caret = placed->carets[static_cast<std::size_t>(std::clamp(field.caret(), 0, last))];
  scroll_ =
      scrollToCaret(scroll_, caret, caretWidth, placed->lineLeft, placed->lineRight, pixels.width);
  const Rect clip = pixels.toRect();
  const float bottom = static_cast<float>(pixels.bottom + placed->lineBottom);
  const float top = static_cast<float>(pixels.bottom + placed->lineTop);
  const Rect wholeUv{{0.0f, 0.0f}, {1.0f, 1.0f}};
  if (field.hasSelection()) {
    // The chosen characters on a faint band of the text's colour, under the glyphs.
    const auto [first, second] = field.selection();
    // Maps a character index to its x on the target, with the scroll taken off; indices outside
    // the line land on its first or last caret position.
    auto at = [&](int index) {
      return static_cast<float>(
          pixels.left + placed->carets[static_cast<std::size_t>(std::clamp(index, 0, last))] -
          scroll_);
    };
    const Rect band{{std::max(at(first), clip.min.x), std::max(bottom, clip.min.y)},
                    {std::min(at(second), clip.max.x), std::min(top, clip.max.y)}};
    // A selection scrolled wholly out of the rect comes out inverted: -40 to -10 against a clip
    // from 0 gives 0 to -10, and is skipped.
    if (band.min.x < band.max.x && band.min.y < band.max.y) {
      const Color shade{label.color.r, label.color.g, label.color.b, label.color.a * 0.2f};
      batch.addShape(band, wholeUv, wholeUv, shade, 0.0f, QuadKind::Solid, 0);
    }
  }
  text.drawGlyphs(*placed, pixels, scroll_, label.color, batch, stats);

  // With a period of 1 second and a blink started at 10.0, the bar shows at 11.3 (phase 0.3) and
  // is hidden at 11.7 (phase 0.7).
  const double phase = std::fmod(std::max(now - blinkStart_, 0.0), kBlinkPeriod);
  if (phase >= kBlinkPeriod / 2) return;
  // The bar is cut to the rect like the glyphs are.
  const float left = static_cast<float>(pixels.left + caret - scroll_);
  const Rect bar{
      {std::max(left, clip.min.x), std::max(bottom, clip.min.y)},
      {std::min(left + static_cast<float>(caretWidth), clip.max.x), std::min(top, clip.max.y)}};
  if (bar.min.x >= bar.max.x || bar.min.y >= bar.max.y) return;
  batch.addShape(bar, wholeUv, wholeUv, label.color, 0.0f, QuadKind::Solid, 0);
}

}  // namespace habitaro
