#pragma once

#include <vector>

#include "platform/ar/ar_backend.h"
#include "platform/ar/simulated_room.h"

namespace habitaro {

// The desktop's AR session: the planes of a SimulatedRoom become detected as the session's active
// time passes each plane's `detectedAfter`, and the camera stands where the room file, the script
// (`ar-camera`) or the window's keys put it. Tracking is always good.
class SimulatedArBackend final : public ArBackend {
 public:
  explicit SimulatedArBackend(SimulatedRoom room);

  void advance(double deltaSeconds) override;
  TrackingState trackingState() const override { return TrackingState::Tracking; }
  ArCameraFrame cameraFrame() const override;
  const std::vector<ArPlane>& planes() const override { return detected_; }
  bool raycast(const Ray& ray, std::vector<ArRaycastHit>& hits) const override;

  const SimulatedRoom& room() const { return room_; }
  // The camera's pose (metres, degrees; pitch clamped to [-89, 89]).
  void setCameraPose(glm::vec3 position, float yawDegrees, float pitchDegrees);
  glm::vec3 cameraPosition() const { return cameraPosition_; }
  float cameraYaw() const { return yaw_; }
  float cameraPitch() const { return pitch_; }
  double activeSeconds() const { return activeSeconds_; }

 private:
  SimulatedRoom room_;
  std::vector<ArPlane> detected_;
  std::vector<bool> found_;  // by the room's plane order
  double activeSeconds_ = 0.0;
  glm::vec3 cameraPosition_{0.0f};
  float yaw_ = 0.0f;
  float pitch_ = 0.0f;
};

}  // namespace habitaro
