#pragma once

#include <glm/vec2.hpp>

#include "platform/ui/canvas.h"
#include "platform/ui/rect.h"

namespace habitaro {

// A canvas's units to screen pixels, read from it once for a walk over its widgets:
// p -> origin + p * scale. Outside any canvas the screen is one unit per pixel.
struct CanvasMapping {
  glm::vec2 origin{0.0f};
  float scale = 1.0f;

  static CanvasMapping of(const Canvas& canvas) {
    return {canvas.canvasToScreen(glm::vec2(0.0f)), canvas.scaleFactor()};
  }
  glm::vec2 toScreen(glm::vec2 point) const { return origin + point * scale; }
  Rect toScreen(const Rect& rect) const { return {toScreen(rect.min), toScreen(rect.max)}; }
};

}  // namespace habitaro
