#include "platform/ar/simulated_camera_controls.h"

#include <cmath>

#include <glm/glm.hpp>

#include "platform/ar/simulated_ar_backend.h"
#include "platform/scene.h"

namespace habitaro {

void SimulatedCameraControls::update() {
  auto* ar = dynamic_cast<SimulatedArBackend*>(&scene().ar());
  if (!ar) return;
  const Input& input = scene().input();
  float yaw = ar->cameraYaw();
  float pitch = ar->cameraPitch();

  // Turning: dragging right looks right, dragging up looks up, as if the screen were the phone's.
  if (input.secondaryMouseButton()) {
    const glm::vec2 point = input.mousePosition();
    if (lastDragPoint_) {
      const float height = static_cast<float>(std::max(scene().screen().height, 1));
      const glm::vec2 moved = point - *lastDragPoint_;
      // The screen's right is the world's -x at yaw 0, so turning toward it lowers the yaw.
      yaw -= moved.x / height * degreesPerScreenHeight;
      pitch += moved.y / height * degreesPerScreenHeight;
    }
    lastDragPoint_ = point;
  } else {
    lastDragPoint_.reset();
  }
  yaw = std::fmod(yaw, 360.0f);

  // Walking, relative to where the camera looks but always level.
  const float heading = glm::radians(yaw);
  const glm::vec3 forward(std::sin(heading), 0.0f, std::cos(heading));
  const glm::vec3 right(-std::cos(heading), 0.0f, std::sin(heading));
  glm::vec3 step(0.0f);
  if (input.key(Key::W)) step += forward;
  if (input.key(Key::S)) step -= forward;
  if (input.key(Key::D)) step += right;
  if (input.key(Key::A)) step -= right;
  if (glm::dot(step, step) > 0.0f) {
    step = glm::normalize(step) * walkingSpeed * static_cast<float>(scene().time().deltaTime);
  }
  ar->setCameraPose(ar->cameraPosition() + step, yaw, pitch);
}

}  // namespace habitaro
