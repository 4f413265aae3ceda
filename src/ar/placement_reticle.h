#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "platform/ar/ar_types.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"

namespace habitaro {

class ArRaycastManager;
class ArTapToPlace;
class ObjectSelectAndMove;

// Shows where a tap would place the waiting model: while `placement` holds a template and no
// model is selected, `reticle` lies on the detected plane under the aim point, facing the plane's
// normal; otherwise it is hidden. The aim point is the middle of the AR camera's view on a touch
// screen and the mouse pointer on PlatformFlavour::Editor, where a click places at the pointer.
//
// Sits on the AR session object after ArTapToPlace, so that it sees the frame's camera pose, a
// placement made this frame, and this frame's selection, and hit tests through the same
// ArRaycastManager as the placement: the reticle stands where that tap would land. It only reads
// the placement and the selection, and runs only in AR mode; leaving AR mode hides the reticle.
class PlacementReticle : public Component {
 public:
  Ref<ArTapToPlace> placement;
  Ref<ObjectSelectAndMove> selection;
  Ref<GameObject> reticle;

  void awake() override;
  void update() override;
  void onDisable() override;
  void remapRefs(const EntityRemap& remap) override;

  // Where the hit test starts this frame, in screen pixels (origin bottom-left).
  glm::vec2 aimPoint() const;

 private:
  bool modelWaits() const;
  void setShown(bool shown);

  Ref<ArRaycastManager> raycastManager_;
  // Reused each frame, so that following the aim point allocates nothing.
  std::vector<ArRaycastHit> hits_;
};

}  // namespace habitaro
