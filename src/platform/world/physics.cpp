#include "platform/world/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene.h"
#include "platform/world/box_collider.h"

namespace habitaro {

namespace {

struct LocalHit {
  float t;     // along the local ray, in units of the local direction
  int axis;    // the face's axis
  float side;  // -1: the face at the box's minimum, +1: at its maximum
};

// Slab test against the box centred on `center` with half extents `half`. A ray that starts
// inside the box does not hit it (it never enters through a face).
std::optional<LocalHit> hitBox(glm::vec3 origin, glm::vec3 direction, glm::vec3 center,
                               glm::vec3 half) {
  float enter = -std::numeric_limits<float>::infinity();
  float leave = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  float enterSide = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float low = center[axis] - half[axis];
    const float high = center[axis] + half[axis];
    if (direction[axis] == 0.0f) {
      if (origin[axis] < low || origin[axis] > high) return std::nullopt;
      continue;
    }
    float near = (low - origin[axis]) / direction[axis];
    float far = (high - origin[axis]) / direction[axis];
    float side = -1.0f;
    if (near > far) {
      std::swap(near, far);
      side = 1.0f;
    }
    if (near > enter) {
      enter = near;
      enterAxis = axis;
      enterSide = side;
    }
    leave = std::min(leave, far);
    if (enter > leave) return std::nullopt;
  }
  if (enterAxis < 0 || enter < 0.0f) return std::nullopt;
  return LocalHit{enter, enterAxis, enterSide};
}

struct Search {
  const Ray& ray;
  float maxDistance;
  std::optional<RaycastHit> nearest;

  // Whether the sphere around the box can hold a hit nearer than the nearest so far: a few
  // multiplications that spare most boxes the inverse matrix of the exact test.
  bool mayHit(const glm::mat4& localToWorld, const BoxCollider& collider) const {
    const glm::vec3 center = glm::vec3(localToWorld * glm::vec4(collider.center, 1.0f));
    // A corner lies at most the sum of the half extents along the box's world axes from the
    // centre; those axes need not be square to each other (a turned child of a stretched
    // parent is sheared), so the half diagonal times the longest axis can fall short.
    const glm::vec3 half = glm::abs(collider.size) * 0.5f;
    const float radius = half.x * glm::length(glm::vec3(localToWorld[0])) +
                         half.y * glm::length(glm::vec3(localToWorld[1])) +
                         half.z * glm::length(glm::vec3(localToWorld[2]));
    const glm::vec3 toCenter = center - ray.origin;
    const float along = glm::dot(toCenter, ray.direction);
    if (along < -radius) return false;  // wholly behind the ray's origin
    if (glm::dot(toCenter, toCenter) - along * along > radius * radius) return false;
    const float nearestSoFar = nearest ? nearest->distance : maxDistance;
    return along - radius <= nearestSoFar;
  }

  void test(BoxCollider& collider) {
    const glm::mat4 localToWorld = collider.gameObject().transform().localToWorld();
    // A box squashed to nothing along an axis of its object has no inside to hit.
    if (std::abs(glm::determinant(glm::mat3(localToWorld))) < 1e-20f) return;
    if (!mayHit(localToWorld, collider)) return;
    const glm::mat4 worldToLocal = glm::inverse(localToWorld);
    const glm::vec3 origin = glm::vec3(worldToLocal * glm::vec4(ray.origin, 1.0f));
    const glm::vec3 direction = glm::vec3(worldToLocal * glm::vec4(ray.direction, 0.0f));
    const auto local = hitBox(origin, direction, collider.center, glm::abs(collider.size) * 0.5f);
    if (!local) return;
    const glm::vec3 point =
        glm::vec3(localToWorld * glm::vec4(origin + direction * local->t, 1.0f));
    const float distance = glm::length(point - ray.origin);
    if (distance > maxDistance || (nearest && distance >= nearest->distance)) return;
    glm::vec3 localNormal(0.0f);
    localNormal[local->axis] = local->side;
    // Normals go through the inverse transpose so that they stay upright under non-uniform scale.
    const glm::vec3 normal = glm::normalize(glm::transpose(glm::mat3(worldToLocal)) * localNormal);
    nearest = RaycastHit{&collider, point, normal, distance};
  }
};

}  // namespace

std::optional<RaycastHit> raycast(Scene& scene, const Ray& ray, std::uint32_t layerMask,
                                  float maxDistance) {
  Search search{ray, maxDistance, std::nullopt};
  for (BoxCollider* collider : scene.activeColliders()) {
    if (!(layerMask & (1u << collider->gameObject().layer()))) continue;
    search.test(*collider);
  }
  return search.nearest;
}

}  // namespace habitaro
