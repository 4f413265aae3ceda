#pragma once

#include "ar/ar_tap_to_place.h"
#include "ar/object_select_and_move.h"
#include "ar/placement_reticle.h"
#include "content/my_ar_api.h"
#include "platform/scene.h"
#include "platform/world/camera.h"
#include "scene/ar_objects.h"

namespace habitaro {

// What places models in the room and selects them.
struct ArPlacementObjects {
  Ref<ArTapToPlace> placement;  // on the AR session, after its tracking components
  Ref<ObjectSelectAndMove> selection;
  Ref<PlacementReticle> reticle;  // on the AR session, after the placement
  Ref<Camera> perpCamera;         // "PerpCamera": never draws, only measures drags
};

// Adds tap-to-place to the AR session (after the session's own components, so that it sees this
// frame's camera pose and planes), the selection beside it, the top-down camera that follows the
// selected model, the placement reticle, and the delayed-vibration effects; wires MyArApi's
// placement and camera.
ArPlacementObjects buildArPlacementObjects(Scene& scene, const ArObjects& ar, MyArApi& models);

}  // namespace habitaro
