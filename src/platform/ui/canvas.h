#pragma once

#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/ui/rect.h"

namespace habitaro {

// The root of a screen-space UI. Widgets are laid out in canvas units; the canvas scales them to
// the screen so that a layout made for `referenceResolution` fills any screen: the scale factor
// blends, in log2 space, the width ratio (matchWidthOrHeight 0) and the height ratio (1). With
// match 0.5 a screen twice as wide and equally high scales by sqrt(2).
//
// The canvas covers the whole screen: its rect is (0, 0) to size(), whatever its own
// RectTransform (if any) says.
class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;

  // Screen pixels per canvas unit; 1 when the screen or the reference resolution is empty.
  float scaleFactor() const;
  // The screen in canvas units.
  glm::vec2 size() const;
  Rect rect() const { return {glm::vec2(0.0f), size()}; }

  glm::vec2 screenToCanvas(glm::vec2 screenPoint) const { return screenPoint / scaleFactor(); }
  glm::vec2 canvasToScreen(glm::vec2 canvasPoint) const { return canvasPoint * scaleFactor(); }
  Rect canvasToScreen(const Rect& rect) const;
};

}  // namespace habitaro
