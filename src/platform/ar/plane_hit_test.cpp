#include "platform/ar/plane_hit_test.h"

#include <algorithm>
#include <cmath>

namespace habitaro {
namespace {

// Rays this close to running along a plane do not meet it anywhere useful.
constexpr float kParallelCosine = 1e-6f;
// A point this close to the outline (metres) counts as on it, and on it is inside.
constexpr float kEdgeTolerance = 1e-5f;

bool onSegment(glm::vec2 point, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 edge = b - a;
  const glm::vec2 toPoint = point - a;
  const float cross = edge.x * toPoint.y - edge.y * toPoint.x;
  const float lengthSquared = glm::dot(edge, edge);
  if (cross * cross > kEdgeTolerance * kEdgeTolerance * lengthSquared) return false;
  const float along = glm::dot(toPoint, edge);
  const float slack = kEdgeTolerance * std::sqrt(lengthSquared);
  return along >= -slack && along <= lengthSquared + slack;
}

// Crossing test of a point in the plane's own (x, z) against its outline; the outline itself
// counts as inside, so a tap on the very edge of a surface still finds it.
bool insideOutline(glm::vec2 point, const std::vector<glm::vec2>& outline) {
  bool inside = false;
  const std::size_t count = outline.size();
  for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
    const glm::vec2 a = outline[j];
    const glm::vec2 b = outline[i];
    if (onSegment(point, a, b)) return true;
    if ((b.y > point.y) != (a.y > point.y)) {
      const float crossingX = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (point.x < crossingX) inside = !inside;
    }
  }
  return inside;
}

// Stands on the plane (up: its normal) with its forward axis pointing back along the ray, so that
// a model placed there shows its front to whoever looked: furniture faces its +z.
glm::quat facingBackAlongRay(const Ray& ray, const glm::quat& planeRotation) {
  const glm::vec3 up = planeRotation * glm::vec3(0.0f, 1.0f, 0.0f);
  glm::vec3 forward = -ray.direction - glm::dot(-ray.direction, up) * up;
  // Looking straight down at the plane there is no "back"; the plane's own heading stands.
  if (glm::dot(forward, forward) < 1e-10f) return planeRotation;
  forward = glm::normalize(forward);
  const glm::vec3 right = glm::cross(up, forward);
  return glm::normalize(glm::quat_cast(glm::mat3(right, up, forward)));
}

}  // namespace

bool hitTestPlanes(const Ray& ray, std::span<const ArPlane> planes,
                   std::vector<ArRaycastHit>& hits) {
  hits.clear();
  for (const ArPlane& plane : planes) {
    if (plane.boundary.size() < 3) continue;
    const glm::vec3 normal = plane.centerPose.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    const float approach = glm::dot(ray.direction, normal);
    if (std::fabs(approach) < kParallelCosine) continue;
    const float distance = glm::dot(plane.centerPose.position - ray.origin, normal) / approach;
    if (distance < 0.0f) continue;
    const glm::vec3 point = ray.origin + distance * ray.direction;
    const glm::vec3 local =
        glm::inverse(plane.centerPose.rotation) * (point - plane.centerPose.position);
    const glm::vec2 onPlane(local.x, local.z);
    // The bounding rectangle rules out most planes before any edge is looked at.
    const glm::vec2 halfExtents = 0.5f * plane.extents + kEdgeTolerance;
    if (std::fabs(onPlane.x) > halfExtents.x || std::fabs(onPlane.y) > halfExtents.y) continue;
    if (!insideOutline(onPlane, plane.boundary)) continue;
    hits.push_back(
        {plane.trackableId, {point, facingBackAlongRay(ray, plane.centerPose.rotation)}, distance});
  }
  std::stable_sort(hits.begin(), hits.end(), [](const ArRaycastHit& a, const ArRaycastHit& b) {
    return a.distance < b.distance;
  });
  return !hits.empty();
}

}  // namespace habitaro
