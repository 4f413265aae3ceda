#pragma once

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "shell/mode_participants.h"

namespace habitaro {

class MyApi;
class ObjectSelectAndMove;
class UIManager;

// The overlay over the camera view: remove the selected model, reset the room, the remove button
// that follows the selection, and the plane-scanning hint shown when AR mode starts.
class SelectionToolsScript : public ScanningHint {
 public:
  Ref<ObjectSelectAndMove> osam;
  Ref<GameObject> ArSceneHolder;
  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<GameObject> RemoveButton;
  Ref<GameObject> scanninAnimation;
  RoutineHandle currentCorotine;

  void ObjectSelected() {
    if (RemoveButton) RemoveButton->setActive(true);
  }
  void ObjectDeSelected() {
    if (RemoveButton) RemoveButton->setActive(false);
  }
  void OnRemoveObject_click();
  void OnResetScene_click();
  void resetScanningAnimation() override;
  Routine waitForDurationAndStop(float duration);
  void stopScanningAnimation();

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
