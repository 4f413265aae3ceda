/*
 * Converts between screen pixels and canvas units. The screen area is worked out first, the scale
 * factor from that area, and sizes and point conversions from both. Nothing is cached, so a
 * changed screen or setting shows in the next call.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"

namespace habitaro {

Rect screenAreaFor(glm::vec2 screen, glm::vec2 reference, ScreenFit fit) {
  const Rect whole{glm::vec2(0.0f), screen};
  if (fit == ScreenFit::WholeScreen || reference.x <= 0.0f || reference.y <= 0.0f ||
      screen.y <= 0.0f) {
    return whole;
  }
  // On a 1920 x 1080 screen with reference 1080 x 1920 this is 607.5, rounded to 608; the column
  // then runs from x = 656 to 1264.
  const float width = std::round(screen.y * reference.x / reference.y);
  if (width >= screen.x) return whole;
  // Whole pixels on both sides keep the glyphs as sharp as on a full screen.
  const float left = std::floor((screen.x - width) * 0.5f);
  return {glm::vec2(left, 0.0f), glm::vec2(left + width, screen.y)};
}

Rect Canvas::screenArea() const {
  const Screen& screen = scene().screen();
  return screenAreaFor(
      glm::vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)),
      referenceResolution, fit);
}

float Canvas::scaleFactor() const {
  const glm::vec2 area = screenArea().size();
  if (area.x <= 0.0f || area.y <= 0.0f || referenceResolution.x <= 0.0f ||
      referenceResolution.y <= 0.0f) {
    // Also keeps the logarithms below off zero and gives size() a divisor that isn't zero.
    return 1.0f;
  }
  const float logWidth = std::log2(area.x / referenceResolution.x);
  const float logHeight = std::log2(area.y / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // With a width ratio of 4, a height ratio of 1 and match 0.5, the logs 2 and 0 blend to 1, so
  // the scale is 2.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

glm::vec2 Canvas::size() const {
  return screenArea().size() / scaleFactor();
}

glm::vec2 Canvas::screenToCanvas(glm::vec2 screenPoint) const {
  // The area's corner is subtracted before dividing because it is in pixels; canvasToScreen undoes
  // these steps in reverse.
  return (screenPoint - screenArea().min) / scaleFactor();
}

glm::vec2 Canvas::canvasToScreen(glm::vec2 canvasPoint) const {
  return screenArea().min + canvasPoint * scaleFactor();
}

Rect Canvas::canvasToScreen(const Rect& rect) const {
  const Rect area = screenArea();
  const float scale = scaleFactor();
  return {area.min + rect.min * scale, area.min + rect.max * scale};
}

}  // namespace habitaro
