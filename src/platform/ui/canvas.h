#pragma once

#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/ui/rect.h"

namespace habitaro {

// How much of the screen a canvas takes.
enum class ScreenFit {
  // The whole screen, whatever its shape.
  WholeScreen,
  // A portrait layout on any screen: a screen wider than the reference resolution's shape gets a
  // column of that shape, as high as the screen and centred across it; a narrower or taller
  // screen is taken whole.
  PortraitColumn,
};

// The part of a `screen`-sized screen (pixels) that a layout of `reference`'s shape takes under
// `fit`: whole pixels, origin bottom-left. Cameras that draw what the UI frames use the same rule.
Rect screenAreaFor(glm::vec2 screen, glm::vec2 reference, ScreenFit fit);

// The root of a screen-space UI. Widgets are laid out in canvas units; the canvas scales them to
// its screen area (see ScreenFit) so that a layout made for `referenceResolution` fills it: the
// scale factor blends, in log2 space, the width ratio (matchWidthOrHeight 0) and the height ratio
// (1). With match 0.5 an area twice as wide and equally high scales by sqrt(2).
//
// The canvas rect is (0, 0) to size() in canvas units, whatever its own RectTransform (if any)
// says; on the screen it is screenArea().
class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;
  ScreenFit fit = ScreenFit::WholeScreen;

  // The screen pixels the canvas covers.
  Rect screenArea() const;
  // Screen pixels per canvas unit; 1 when the screen or the reference resolution is empty.
  float scaleFactor() const;
  // The screen area in canvas units.
  glm::vec2 size() const;
  Rect rect() const { return {glm::vec2(0.0f), size()}; }

  glm::vec2 screenToCanvas(glm::vec2 screenPoint) const;
  glm::vec2 canvasToScreen(glm::vec2 canvasPoint) const;
  Rect canvasToScreen(const Rect& rect) const;
};

}  // namespace habitaro
