#pragma once

#include <glm/glm.hpp>

#include "platform/component.h"

namespace habitaro {

// A box in its object's own coordinates, hit by raycast (physics.h). While it is enabled on an
// object active in the hierarchy it is in its scene's list of active colliders, so a raycast
// tests the colliders alone instead of walking every object of the scene.
class BoxCollider : public Component {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};

  void onEnable() override;
  void onDisable() override;
};

}  // namespace habitaro
