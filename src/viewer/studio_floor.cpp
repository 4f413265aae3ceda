#include "viewer/studio_floor.h"

#include "viewer/vr_object_controller.h"

namespace habitaro {

void StudioFloor::lateUpdate() {
  if (!modelRoot) return;
  const Bounds model = VRObjectController::modelBoundsOf(*modelRoot);
  if (model.empty) return;  // nothing shown yet: the floor stays where it was
  Transform& transform = gameObject().transform();
  glm::vec3 position = transform.position();
  position.y = model.min.y;
  transform.setPosition(position);
}

}  // namespace habitaro
