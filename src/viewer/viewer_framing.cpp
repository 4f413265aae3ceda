#include "viewer/viewer_framing.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "viewer/vr_object_controller.h"

namespace habitaro {

void ViewerFraming::remapRefs(const EntityRemap& remap) {
  modelRoot.remap(remap);
  bottomUi.remap(remap);
}

void ViewerFraming::lateUpdate() {
  Camera* camera = gameObject().getComponent<Camera>();
  if (!camera || !camera->enabled()) return;
  Transform& transform = gameObject().transform();
  // Measured from home: the offset of the frame before plays no part.
  transform.setPosition(homePosition);
  if (!modelRoot) return;
  const Bounds model = VRObjectController::modelBoundsOf(*modelRoot);
  if (model.empty) return;

  const Rect view = camera->viewport();
  if (!(view.height() >= 1.0f)) return;
  float line = view.min.y;
  if (bottomUi && bottomUi->gameObject().activeInHierarchy()) {
    line = std::max(line, bottomUi->screenRect().max.y);
  }
  line += margin * view.height();
  // The line in the camera's picture: -1 at the bottom of its viewport, 1 at the top.
  const float lineY = 2.0f * (line - view.min.y) / view.height() - 1.0f;
  const float tanHalf = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
  const glm::vec3 forward = transform.forward();
  const glm::vec3 up = transform.up();

  // Moving the camera by `lower` along -up lifts a point at depth z by lower / (z tanHalf) on
  // the picture, so each corner below the line asks for (lineY - y) z tanHalf; the largest
  // request puts the lowest one on the line and the others above it.
  float lower = 0.0f;
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 point((corner & 1) ? model.max.x : model.min.x,
                          (corner & 2) ? model.max.y : model.min.y,
                          (corner & 4) ? model.max.z : model.min.z);
    const glm::vec3 fromEye = point - homePosition;
    const float depth = glm::dot(fromEye, forward);
    if (!(depth > 0.0f)) continue;  // behind the camera: nothing to keep in sight
    const float y = glm::dot(fromEye, up) / (depth * tanHalf);
    lower = std::max(lower, (lineY - y) * depth * tanHalf);
  }
  if (lower > 0.0f && std::isfinite(lower)) transform.setPosition(homePosition - up * lower);
}

}  // namespace habitaro
