#pragma once

#include <cstdint>

#include "platform/ref.h"
#include "platform/render/frame_stats.h"
#include "platform/render/quad_batch.h"
#include "platform/render/text_drawer.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect.h"
#include "platform/ui/text.h"

namespace habitaro {

// How far (pixels) a one-line text moves left so that the caret's bar, `caretWidth` wide from
// `caret`, lies in a rect `width` wide. The scroll before is kept as far as it can be, so the text
// stays put while the caret moves inside the rect; a line that fits with room for the caret after
// it is not moved at all, and a longer one never shows more than that room past its end.
int scrollToCaret(int previous, int caret, int caretWidth, int lineLeft, int lineRight, int width);

// Draws an input field's label on one line. While the field is not focused the line starts where
// its alignment puts it and is cut at the rect (no ellipsis: the same layout serves both states,
// so focusing shapes nothing). While it is focused the line scrolls to keep the caret inside and
// the caret blinks: shown for the first half of every period, counted from the last edit.
//
// It remembers the blink and the scroll of the focused field from one frame to the next; there is
// one focused field per scene, so one such memory per renderer.
class FieldTextDrawer {
 public:
  static constexpr double kBlinkPeriod = 1.0;  // seconds
  static constexpr float kCaretWidth = 3.0f;   // canvas units

  // `now` is the scene's frame time; `caretWidth` is kCaretWidth in pixels.
  void draw(const Text& label, const InputField& field, int pixelSize, int caretWidth,
            const Rect& rect, double now, TextDrawer& text, QuadBatch& batch, FrameStats& stats);

 private:
  // Notes the focused field and its edits: another field, or an edit, restarts the blink.
  void follow(const InputField& field, double now);

  Ref<const InputField> field_;
  std::uint64_t edits_ = 0;
  double blinkStart_ = 0.0;
  int scroll_ = 0;
};

}  // namespace habitaro
