#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "platform/world/camera.h"

namespace habitaro {

class BoxCollider;
class Scene;

struct RaycastHit {
  BoxCollider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

// The nearest enabled box collider on an object active in the hierarchy whose layer is in
// `layerMask`, hit by `ray` within `maxDistance`; boxes are tested in their objects' own
// coordinates (oriented, scaled).
std::optional<RaycastHit> raycast(Scene& scene, const Ray& ray, std::uint32_t layerMask,
                                  float maxDistance = 1e30f);

}  // namespace habitaro
