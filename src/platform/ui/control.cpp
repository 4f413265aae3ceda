/*
 * Swaps the colour of the control's own graphic on a press and back on release, remembering both
 * the colour it found and the colour it showed so that a change made in between can be recognised.
 */
#include "platform/ui/control.h"

#include "platform/game_object.h"
#include "platform/ui/graphic.h"

namespace habitaro {

namespace {

Graphic* ownGraphic(GameObject& object) {
  for (Graphic* graphic : object.getComponents<Graphic>()) {
    if (graphic->enabled()) return graphic;
  }
  return nullptr;
}

}  // namespace

Color Control::pressedColor(Color rest) {
  constexpr float kDarken = 0.08f;
  constexpr float kShadeAlpha = 0.08f;
  if (rest.a < kShadeAlpha) return {0.0f, 0.0f, 0.0f, kShadeAlpha};
  // The target has the same alpha, so only the brightness drops: a white channel goes from 1 to
  // 0.92.
  return lerp(rest, {0.0f, 0.0f, 0.0f, rest.a}, kDarken);
}

void Control::setPressed(bool pressed) {
  if (pressed == pressed_) return;
  // Only a press is refused; a release goes through even if the control was disabled meanwhile, so
  // the colour can still come back.
  if (pressed && !responsive()) return;
  pressed_ = pressed;
  Graphic* graphic = ownGraphic(gameObject());
  if (!graphic) return;
  if (pressed) {
    restColor_ = graphic->color;
    shownColor_ = pressedColor(restColor_);
    graphic->color = shownColor_;
  } else if (graphic->color == shownColor_) {
    graphic->color = restColor_;
  }
}

}  // namespace habitaro
