/*
 * Sizes a rect to a fixed ratio during layout, either by deriving one side from the other or by
 * comparing the parent's shape with the ratio.
 */
#include "platform/ui/aspect_ratio_fitter.h"

#include <cmath>

#include "platform/game_object.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {

void AspectRatioFitter::layoutNow() {
  RectTransform* rect = gameObject().getComponent<RectTransform>();
  // Written as a negated comparison so that NaN is rejected along with zero and negative ratios.
  if (!rect || !(aspectRatio > 0.0f) || std::isinf(aspectRatio)) return;
  switch (aspectMode) {
    case AspectMode::None:
      return;
    case AspectMode::WidthControlsHeight:
      rect->setHeight(rect->size().x / aspectRatio);
      return;
    case AspectMode::HeightControlsWidth:
      rect->setWidth(rect->size().y * aspectRatio);
      return;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      const glm::vec2 parent = rect->parentFrame().local.size();
      // Which side of the parent decides: the one that leaves the other side inside (fit) or
      // outside (envelope) the parent.
      const bool heightDecides =
          (parent.y * aspectRatio < parent.x) == (aspectMode == AspectMode::FitInParent);
      // For a 1000 x 500 parent and ratio 1, fitting lets the height decide and gives 500 x 500;
      // enveloping lets the width decide and gives 1000 x 1000.
      const glm::vec2 size = heightDecides ? glm::vec2(parent.y * aspectRatio, parent.y)
                                           : glm::vec2(parent.x, parent.x / aspectRatio);
      rect->anchorMin = glm::vec2(0.0f);
      rect->anchorMax = glm::vec2(1.0f);
      rect->anchoredPosition = glm::vec2(0.0f);
      // With anchors stretched over the parent, sizeDelta is the difference from its size: (-500,
      // 0) in the fitted example.
      rect->sizeDelta = size - parent;
      return;
    }
  }
}

}  // namespace habitaro
