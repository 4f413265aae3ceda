/*
 * Checks the room that builtInRoom() returns, first as plain data and then through a camera. The
 * first test picks out a floor and a table by height and compares their areas. The second builds a
 * scene, poses a camera from the room's own start values and projects the middle of each plane, so
 * a change to either the planes or the starting pose can fail it.
 */
#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include "platform/ar/plane_outline.h"
#include "platform/ar/simulated_room.h"
#include "platform/scene.h"
#include "platform/world/camera.h"

namespace habitaro {
namespace {

// Averages the corners, which is not the area's centre when corners are unevenly spaced. The
// outline must not be empty, or the division is by zero.
glm::vec2 centroid(const std::vector<glm::vec2>& outline) {
  glm::vec2 sum(0.0f);
  for (glm::vec2 corner : outline)
    sum += corner;
  return sum / static_cast<float>(outline.size());
}

TEST(BuiltInRoom, HasAFloorAndATableTopFoundWithinTwoSeconds) {
  const SimulatedRoom room = builtInRoom();
  const SimulatedRoom::Plane* floor = nullptr;
  const SimulatedRoom::Plane* table = nullptr;
  for (const SimulatedRoom::Plane& plane : room.planes) {
    EXPECT_LE(plane.detectedAfter, 2.0) << plane.name;
    EXPECT_GE(plane.outline.size(), 3u) << plane.name;
    EXPECT_GT(twiceSignedArea(plane.outline), 0.0f) << plane.name << " is not counter-clockwise";
    if (plane.y == 0.0f) floor = &plane;
    if (plane.y > 0.3f && plane.y < 1.0f) table = &plane;
  }
  ASSERT_NE(floor, nullptr);
  ASSERT_NE(table, nullptr);
  // The floor is the larger surface and the table stands on it.
  EXPECT_GT(twiceSignedArea(floor->outline), 4.0f * twiceSignedArea(table->outline));
}

TEST(BuiltInRoom, TheStartingCameraSeesEveryPlane) {
  const SimulatedRoom room = builtInRoom();
  EXPECT_EQ(room.camera.position, glm::vec3(0.0f, 1.4f, 0.0f));
  EXPECT_EQ(room.camera.yawDegrees, 0.0f);
  EXPECT_EQ(room.camera.pitchDegrees, -35.0f);

  Scene scene;
  scene.screen().width = 1080;
  scene.screen().height = 1920;
  GameObject& object = scene.createObject("camera");
  Camera& camera = object.addComponent<Camera>();
  object.transform().setPosition(room.camera.position);
  // A positive turn about +x tips +z downwards, so the pitch of -35 is negated to a turn of +35
  // degrees. Pitch is applied first and yaw second, about the world's up axis.
  object.transform().setRotation(
      glm::angleAxis(glm::radians(room.camera.yawDegrees), glm::vec3(0, 1, 0)) *
      glm::angleAxis(glm::radians(-room.camera.pitchDegrees), glm::vec3(1, 0, 0)));
  const glm::mat4 viewProjection = camera.projectionMatrix(1080, 1920) * camera.viewMatrix();
  for (const SimulatedRoom::Plane& plane : room.planes) {
    const glm::vec2 centre = centroid(plane.outline);
    const glm::vec4 clip = viewProjection * glm::vec4(centre.x, plane.y, centre.y, 1.0f);
    // Must come before the division: a negative w would flip the signs and could still give
    // coordinates within range.
    ASSERT_GT(clip.w, 0.0f) << plane.name << " is behind the camera";
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Well inside the picture, not at its edge.
    EXPECT_LT(std::abs(ndc.x), 0.8f) << plane.name;
    EXPECT_LT(std::abs(ndc.y), 0.8f) << plane.name;
  }
}

}  // namespace
}  // namespace habitaro
