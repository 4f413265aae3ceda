#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "content/model_hand_off.h"
#include "platform/ar/ar_types.h"
#include "platform/game_object.h"
#include "platform/ref.h"

namespace habitaro {

class ArPlaneManager;
class ArRaycastManager;
class MyApi;
class ObjectSelectAndMove;

// Places one copy of the template handed over by the model dispatcher where the user touches a
// detected plane, and drives the selection once a frame. Sits on the AR session object, after its
// ArSession, ArPlaneManager and ArRaycastManager; runs only in AR mode.
class ArTapToPlace : public ArPlacementHandOff {
 public:
  Ref<MyApi> api;
  Ref<GameObject> gameObjectToInstantiate;
  Ref<ObjectSelectAndMove> osam;
  Ref<GameObject> spawnedObject;
  double initTimer = 0.0;

  void awake() override;
  void update() override;
  void SetObjectToInstantiateTo(Ref<GameObject> gasset) override;
  bool TryGetTouchPosition(glm::vec2& touchPosition) const;
  static void SetLayerRecursively(GameObject& obj, int newLayer);

  void remapRefs(const EntityRemap& remap) override;

 private:
  Ref<ArRaycastManager> _arRaycastManager;
  Ref<ArPlaneManager> planeManager_;
  // Reused by every raycast, so a frame's hit test allocates nothing.
  std::vector<ArRaycastHit> hits_;
};

}  // namespace habitaro
