/*
 * Reduces one frame's mouse or touch input to a single pointer state, chosen by platform; nothing
 * is kept between calls, so the caller supplies the last position.
 */
#include "platform/primary_pointer.h"

namespace habitaro {

PrimaryPointer primaryPointer(const Input& input, PlatformFlavour platform,
                              glm::vec2 lastPosition) {
  PrimaryPointer pointer;
  if (platform == PlatformFlavour::Editor) {
    pointer.position = input.mousePosition();
    pointer.held = input.mouseButton();
    pointer.pressed = input.mouseButtonDown();
    pointer.released = input.mouseButtonUp();
    return pointer;
  }
  pointer.position = lastPosition;
  if (input.touchCount() == 0) return pointer;
  const Touch& first = input.touch(0);
  pointer.position = first.position;
  pointer.released = first.phase == TouchPhase::Ended || first.phase == TouchPhase::Canceled;
  // A touch that ends reports released without held, while one that begins reports pressed and
  // held together.
  pointer.held = !pointer.released;
  pointer.pressed = first.phase == TouchPhase::Began;
  return pointer;
}

}  // namespace habitaro
