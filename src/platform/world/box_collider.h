#pragma once

#include <glm/glm.hpp>

#include "platform/component.h"

namespace habitaro {

// A box in its object's own coordinates, hit by Physics::raycast.
class BoxCollider : public Component {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
};

}  // namespace habitaro
