#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace habitaro {

// A position and a rotation in world space (metres; y up, +z forward).
struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// How well the session knows where the camera is. Hit tests and plane detection need Tracking.
enum class TrackingState : std::uint8_t { None, Limited, Tracking };

// The camera's lens as the session reports it, in pixels of the camera image.
struct CameraIntrinsics {
  glm::vec2 focalLength{0.0f};
  glm::vec2 principalPoint{0.0f};
  glm::ivec2 imageSize{0};
};

// What the session saw in its latest frame.
struct ArCameraFrame {
  Pose pose;
  CameraIntrinsics intrinsics;
  TrackingState trackingState = TrackingState::None;
  double timestamp = 0.0;  // seconds the session has been running
};

using TrackableId = std::uint64_t;

enum class PlaneAlignment : std::uint8_t { HorizontalUp, HorizontalDown, Vertical };

// A detected flat surface. Its own space has the normal along +y: `boundary` holds the corners of
// the detected outline as (x, z) in that space, counter-clockwise seen from above the surface, and
// `extents` the size of the outline's bounding rectangle in the same axes, centred on the centre
// pose (hit tests rule planes out by it before they look at the outline).
struct ArPlane {
  TrackableId trackableId = 0;
  std::string name;
  Pose centerPose;
  glm::vec2 extents{0.0f};
  std::vector<glm::vec2> boundary;
  PlaneAlignment alignment = PlaneAlignment::HorizontalUp;
};

// Where a ray met a plane inside its outline. The pose's up axis is the plane's normal.
struct ArRaycastHit {
  TrackableId trackableId = 0;
  Pose pose;
  float distance = 0.0f;  // along the ray, from its origin
};

}  // namespace habitaro
