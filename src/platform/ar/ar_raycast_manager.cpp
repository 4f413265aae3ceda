/*
 * Turns a screen point into a ray through the AR camera and leaves the search for hits to the
 * backend, but only in the Tracking state.
 */
#include "platform/ar/ar_raycast_manager.h"

#include "platform/ar/ar_backend.h"
#include "platform/scene.h"

namespace habitaro {

bool ArRaycastManager::Raycast(glm::vec2 screenPoint, std::vector<ArRaycastHit>& hits) const {
  // Cleared here because the early returns below never reach the backend.
  hits.clear();
  if (!camera) {
    if (!warnedUnwired_) {
      scene().log().warning("ArRaycastManager: camera is not wired; no hit test is made");
    }
    warnedUnwired_ = true;
    return false;
  }
  ArBackend& ar = scene().ar();
  if (ar.trackingState() != TrackingState::Tracking) return false;
  return ar.raycast(camera->screenPointToRay(screenPoint), hits);
}

void ArRaycastManager::remapRefs(const EntityRemap& remap) {
  camera.remap(remap);
}

}  // namespace habitaro
