#include "viewer/studio_floor.h"

#include <algorithm>

#include "viewer/vr_object_controller.h"

namespace habitaro {

void StudioFloor::lateUpdate() {
  if (!modelRoot) return;
  const Bounds model = VRObjectController::modelBoundsOf(*modelRoot);
  if (model.empty) return;  // nothing shown yet: the floor stays where it was
  Transform& transform = gameObject().transform();
  glm::vec3 position = transform.position();
  const glm::vec3 size = model.size();
  position.y = model.min.y - kSinkOfSize * std::max({size.x, size.y, size.z});
  transform.setPosition(position);
}

}  // namespace habitaro
