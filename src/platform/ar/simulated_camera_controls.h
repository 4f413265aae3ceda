#pragma once

#include <optional>

#include <glm/vec2.hpp>

#include "platform/component.h"

namespace habitaro {

// The desktop's way of walking through the simulated room: W/A/S/D walk the camera over the floor
// (forward, left, back, right of where it looks, its height kept) and a drag with the right mouse
// button turns it, as looking round with a phone would. It moves the scene's SimulatedArBackend
// (any other backend is left alone) and works while its object is active, which the app makes the
// camera view only. Scenario runs leave it disabled: their keys mean what the app makes of them.
class SimulatedCameraControls : public Component {
 public:
  float walkingSpeed = 1.0f;  // metres a second
  // Degrees the camera turns for a drag across the whole height of the screen.
  float degreesPerScreenHeight = 90.0f;

  void update() override;
  void onDisable() override { lastDragPoint_.reset(); }

 private:
  std::optional<glm::vec2> lastDragPoint_;
};

}  // namespace habitaro
