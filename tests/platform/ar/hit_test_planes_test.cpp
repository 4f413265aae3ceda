#include "platform/ar/plane_hit_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace habitaro {
namespace {

// A horizontal plane at height `y` whose outline is given around its centre.
ArPlane plane(TrackableId id, glm::vec3 centre, std::vector<glm::vec2> boundary) {
  ArPlane made;
  made.trackableId = id;
  made.centerPose.position = centre;
  glm::vec2 low(0.0f);
  glm::vec2 high(0.0f);
  for (const glm::vec2 corner : boundary) {
    low = glm::min(low, corner);
    high = glm::max(high, corner);
  }
  made.extents = 2.0f * glm::max(-low, high);
  made.boundary = std::move(boundary);
  return made;
}

Ray downFrom(glm::vec3 origin) {
  return {origin, {0.0f, -1.0f, 0.0f}};
}

TEST(HitTestPlanesTest, OnlyPointsWithinTheOutlineHit) {
  // An L: the square [-1, 1] x [-1, 1] without its quarter x > 0, z > 0, so the notch lies
  // inside the bounding rectangle.
  const std::vector<ArPlane> planes = {
      plane(7, {10.0f, 0.5f, 0.0f}, {{-1, -1}, {1, -1}, {1, 0}, {0, 0}, {0, 1}, {-1, 1}})};
  struct Case {
    const char* what;
    Ray ray;
    bool hits;
  };
  const std::vector<Case> cases = {
      {"inside", downFrom({9.5f, 2.0f, -0.5f}), true},
      {"inside the other arm", downFrom({9.5f, 2.0f, 0.5f}), true},
      {"in the notch", downFrom({10.5f, 2.0f, 0.5f}), false},
      {"beyond the rectangle", downFrom({11.5f, 2.0f, 0.0f}), false},
      {"on an outer edge", downFrom({11.0f, 2.0f, -0.5f}), true},
      {"on the notch's edge", downFrom({10.5f, 2.0f, 0.0f}), true},
      {"on a corner", downFrom({9.0f, 2.0f, 1.0f}), true},
      {"just past an edge", downFrom({11.001f, 2.0f, -0.5f}), false},
      {"plane behind the ray", {{9.5f, 0.0f, -0.5f}, {0.0f, -1.0f, 0.0f}}, false},
      {"from below", {{9.5f, 0.0f, -0.5f}, {0.0f, 1.0f, 0.0f}}, true},
      {"parallel in its height", {{8.0f, 0.5f, -0.5f}, {1.0f, 0.0f, 0.0f}}, false},
      {"parallel above", {{8.0f, 0.6f, -0.5f}, {1.0f, 0.0f, 0.0f}}, false},
  };
  std::vector<ArRaycastHit> hits;
  for (const Case& test : cases) {
    EXPECT_EQ(hitTestPlanes(test.ray, planes, hits), test.hits) << test.what;
    ASSERT_EQ(hits.size(), test.hits ? 1u : 0u) << test.what;
    if (!test.hits) continue;
    EXPECT_EQ(hits[0].trackableId, 7u);
    const glm::vec3 expected = test.ray.origin + hits[0].distance * test.ray.direction;
    EXPECT_NEAR(hits[0].pose.position.y, 0.5f, 1e-5f) << test.what;
    EXPECT_NEAR(glm::distance(hits[0].pose.position, expected), 0.0f, 1e-5f) << test.what;
  }
}

TEST(HitTestPlanesTest, HitsComeNearestFirstAndTheListStartsEmpty) {
  // A table top above a floor, listed floor first; a plane elsewhere is missed.
  const std::vector<ArPlane> planes = {
      plane(1, {0.0f, 0.0f, 2.0f}, {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}),
      plane(2, {5.0f, 0.0f, 2.0f}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}),
      plane(3, {0.0f, 0.75f, 2.0f}, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}),
  };
  const Ray ray{{0.0f, 1.5f, 1.0f}, glm::normalize(glm::vec3(0.0f, -1.5f, 1.0f))};
  std::vector<ArRaycastHit> hits(4);
  ASSERT_TRUE(hitTestPlanes(ray, planes, hits));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].trackableId, 3u);
  EXPECT_EQ(hits[1].trackableId, 1u);
  EXPECT_NEAR(hits[0].distance, 0.75f * std::sqrt(1.0f + 1.0f / 2.25f), 1e-5f);
  EXPECT_LT(hits[0].distance, hits[1].distance);
}

TEST(HitTestPlanesTest, TheHitPoseStandsOnThePlaneFacingBackAlongTheRay) {
  const std::vector<ArPlane> floor = {
      plane(1, {0.0f, 0.0f, 0.0f}, {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}})};
  std::vector<ArRaycastHit> hits;
  // Looking down toward +x from the -x side: the pose's front (+z) points back toward -x.
  const Ray slanted{{-2.0f, 1.0f, 0.0f}, glm::normalize(glm::vec3(2.0f, -1.0f, 0.0f))};
  ASSERT_TRUE(hitTestPlanes(slanted, floor, hits));
  const glm::quat pose = hits[0].pose.rotation;
  EXPECT_NEAR(glm::distance(pose * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(pose * glm::vec3(0, 0, 1), glm::vec3(-1, 0, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(pose), 1.0f, 1e-5f);

  // Straight down there is no way back along the ray: the plane's own heading stands.
  ArPlane turned = floor[0];
  turned.centerPose.rotation = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0));
  ASSERT_TRUE(hitTestPlanes(downFrom({1.0f, 1.0f, 1.0f}), std::vector{turned}, hits));
  EXPECT_NEAR(std::abs(glm::dot(hits[0].pose.rotation, turned.centerPose.rotation)), 1.0f, 1e-5f);
}

TEST(HitTestPlanesTest, ATiltedPlaneIsTestedInItsOwnSpace) {
  // A wall: the plane's up turned to -z, at z = 3; its outline's local z runs along world y.
  ArPlane wall = plane(4, {0.0f, 1.0f, 3.0f}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
  wall.centerPose.rotation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0));
  wall.alignment = PlaneAlignment::Vertical;
  std::vector<ArRaycastHit> hits;
  ASSERT_TRUE(hitTestPlanes({{0.5f, 1.5f, 0.0f}, {0, 0, 1}}, std::vector{wall}, hits));
  EXPECT_NEAR(hits[0].distance, 3.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(hits[0].pose.rotation * glm::vec3(0, 1, 0), glm::vec3(0, 0, -1)), 0.0f,
              1e-5f);
  EXPECT_FALSE(hitTestPlanes({{0.5f, 2.5f, 0.0f}, {0, 0, 1}}, std::vector{wall}, hits));
}

}  // namespace
}  // namespace habitaro
