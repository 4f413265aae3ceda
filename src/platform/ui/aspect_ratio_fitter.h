#pragma once

#include "platform/component.h"

namespace habitaro {

// Keeps the object's rect at `aspectRatio` (width / height), applied in the layout pass:
// - WidthControlsHeight / HeightControlsWidth: one side follows the other;
// - FitInParent: the largest rect of that ratio inside the parent (anchors stretched, placed by
//   its pivot: centred with the default pivot);
// - EnvelopeParent: the smallest rect of that ratio covering the parent, placed likewise.
// A ratio that is not positive leaves the rect alone.
class AspectRatioFitter : public Component {
 public:
  enum class AspectMode {
    None,
    WidthControlsHeight,
    HeightControlsWidth,
    FitInParent,
    EnvelopeParent
  };

  AspectMode aspectMode = AspectMode::None;
  float aspectRatio = 1.0f;

  void layoutNow();
  void layout() override { layoutNow(); }
};

}  // namespace habitaro
