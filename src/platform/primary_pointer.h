#pragma once

#include <glm/vec2.hpp>

#include "platform/input.h"

namespace habitaro {

// The one pointer a single-pointer control follows: the primary mouse button at the mouse
// position on PlatformFlavour::Editor, the first touch on a touch screen. What a frame saw of it.
struct PrimaryPointer {
  glm::vec2 position{0.0f};  // screen pixels, origin bottom-left; the mouse's even when no button
  bool held = false;         // down during this frame (also in the frame it went down)
  bool pressed = false;      // went down in this frame
  bool released = false;     // went up (or, for a touch, was cancelled) in this frame
};

// On a touch screen the first touch of the frame is the pointer; with no touch the position is
// `lastPosition`, so a control that keeps the previous frame's position sees no movement.
PrimaryPointer primaryPointer(const Input& input, PlatformFlavour platform,
                              glm::vec2 lastPosition = glm::vec2(0.0f));

}  // namespace habitaro
