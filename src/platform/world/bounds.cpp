/*
 * Boxes a transformed box by growing fresh bounds around its eight moved corners.
 */
#include "platform/world/bounds.h"

namespace habitaro {

Bounds transformBounds(const Bounds& local, const glm::mat4& matrix) {
  Bounds world;
  if (local.empty) return world;
  for (int corner = 0; corner < 8; ++corner) {
    // One bit per axis: corner 5 is max x, min y, max z.
    const glm::vec3 point((corner & 1) ? local.max.x : local.min.x,
                          (corner & 2) ? local.max.y : local.min.y,
                          (corner & 4) ? local.max.z : local.min.z);
    world.encapsulate(glm::vec3(matrix * glm::vec4(point, 1.0f)));
  }
  return world;
}

}  // namespace habitaro
