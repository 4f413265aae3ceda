#include "platform/ar/simulated_ar_backend.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ar/plane_hit_test.h"

namespace habitaro {
namespace {

// The simulated camera's image: a phone's main camera held upright.
constexpr glm::ivec2 kImageSize{1080, 1920};
constexpr float kVerticalFieldOfViewDegrees = 60.0f;
constexpr float kMaxPitchDegrees = 89.0f;

// A room plane as a detected trackable: its centre pose in the middle of its outline's bounding
// rectangle, the outline around that centre.
ArPlane detectedPlane(const SimulatedRoom::Plane& plane, TrackableId id) {
  glm::vec2 low = plane.outline.front();
  glm::vec2 high = low;
  for (const glm::vec2 corner : plane.outline) {
    low = glm::min(low, corner);
    high = glm::max(high, corner);
  }
  const glm::vec2 centre = 0.5f * (low + high);
  ArPlane detected;
  detected.trackableId = id;
  detected.name = plane.name;
  detected.centerPose.position = {centre.x, plane.y, centre.y};
  detected.extents = high - low;
  detected.boundary.reserve(plane.outline.size());
  for (const glm::vec2 corner : plane.outline)
    detected.boundary.push_back(corner - centre);
  detected.alignment = PlaneAlignment::HorizontalUp;
  return detected;
}

}  // namespace

SimulatedArBackend::SimulatedArBackend(SimulatedRoom room) : room_(std::move(room)) {
  setCameraPose(room_.camera.position, room_.camera.yawDegrees, room_.camera.pitchDegrees);
  advance(0.0);
}

void SimulatedArBackend::advance(double deltaSeconds) {
  activeSeconds_ += std::max(0.0, deltaSeconds);
  // Planes are found in the room's order as their time comes; the trackable id is the plane's
  // place in the room, so it stays the same whatever was found before it.
  if (detected_.size() == room_.planes.size()) return;
  found_.resize(room_.planes.size(), false);
  for (std::size_t i = 0; i < room_.planes.size(); ++i) {
    if (found_[i] || activeSeconds_ < room_.planes[i].detectedAfter) continue;
    found_[i] = true;
    detected_.push_back(detectedPlane(room_.planes[i], i + 1));
  }
}

void SimulatedArBackend::setCameraPose(glm::vec3 position, float yawDegrees, float pitchDegrees) {
  cameraPosition_ = position;
  yaw_ = yawDegrees;
  pitch_ = std::clamp(pitchDegrees, -kMaxPitchDegrees, kMaxPitchDegrees);
}

ArCameraFrame SimulatedArBackend::cameraFrame() const {
  ArCameraFrame frame;
  frame.pose.position = cameraPosition_;
  // Yaw about the world's up turns +z toward +x; a negative pitch about the camera's own x axis
  // lowers its forward axis.
  frame.pose.rotation = glm::angleAxis(glm::radians(yaw_), glm::vec3(0.0f, 1.0f, 0.0f)) *
                        glm::angleAxis(glm::radians(-pitch_), glm::vec3(1.0f, 0.0f, 0.0f));
  const float focal = 0.5f * static_cast<float>(kImageSize.y) /
                      std::tan(glm::radians(0.5f * kVerticalFieldOfViewDegrees));
  frame.intrinsics.focalLength = {focal, focal};
  frame.intrinsics.principalPoint = 0.5f * glm::vec2(kImageSize);
  frame.intrinsics.imageSize = kImageSize;
  frame.trackingState = TrackingState::Tracking;
  frame.timestamp = activeSeconds_;
  return frame;
}

bool SimulatedArBackend::raycast(const Ray& ray, std::vector<ArRaycastHit>& hits) const {
  return hitTestPlanes(ray, detected_, hits);
}

}  // namespace habitaro
