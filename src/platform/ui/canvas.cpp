#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"

namespace habitaro {

float Canvas::scaleFactor() const {
  const Screen& screen = scene().screen();
  if (screen.width <= 0 || screen.height <= 0 || referenceResolution.x <= 0.0f ||
      referenceResolution.y <= 0.0f) {
    return 1.0f;
  }
  const float logWidth = std::log2(static_cast<float>(screen.width) / referenceResolution.x);
  const float logHeight = std::log2(static_cast<float>(screen.height) / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

glm::vec2 Canvas::size() const {
  const Screen& screen = scene().screen();
  return glm::vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)) /
         scaleFactor();
}

Rect Canvas::canvasToScreen(const Rect& rect) const {
  const float scale = scaleFactor();
  return {rect.min * scale, rect.max * scale};
}

}  // namespace habitaro
