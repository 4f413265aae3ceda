#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "content/model_hand_off.h"
#include "platform/ar/ar_types.h"
#include "platform/game_object.h"
#include "platform/ref.h"

namespace habitaro {

class ArPlaneManager;
class EventSystem;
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
  // Takes `gasset` as the model to place next. A model that was selected is let go (it stops
  // bobbing, its gestures go off, the remove button hides), so that nothing moves it by accident
  // while the new one waits and the remove button never stands for a selection that is gone.
  void SetObjectToInstantiateTo(Ref<GameObject> gasset) override;
  void dropObjectToInstantiate() override { gameObjectToInstantiate = nullptr; }
  // Adds the selection's bobbing, disabled, to a template before it is handed over.
  void addSelectionBobbing(GameObject& gasset) override;
  bool TryGetTouchPosition(glm::vec2& touchPosition) const;
  static void SetLayerRecursively(GameObject& obj, int newLayer);

  void remapRefs(const EntityRemap& remap) override;

 private:
  Ref<ArRaycastManager> _arRaycastManager;
  Ref<ArPlaneManager> planeManager_;
  void setPlanesShown(bool shown);
  bool beganOverUi(int pointerId);
  GameObject* arSceneHolder() const;
  void place(const Pose& pose);

  Ref<EventSystem> eventSystem_;
  // Reused by every raycast of this component, so a frame's hit test allocates nothing. One list
  // per component rather than one for all: a list shared by every instance would be global state.
  std::vector<ArRaycastHit> hits_;
};

}  // namespace habitaro
