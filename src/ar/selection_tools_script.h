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
// that follows the selection, the plane-scanning hint shown when AR mode starts, and buttons that
// turn and scale the selected model for those who cannot twist or pinch.
//
// The buttons that act on the selection act on it as it was when the finger came down on them
// (rememberSelectionAtPress, called by a PointerDownTrigger over the buttons): the selection's own
// quick-tap deselect may run between the press and the button's click.
class SelectionToolsScript : public ScanningHint {
 public:
  // One step of the turn buttons, degrees about the world's up axis.
  static constexpr float kTurnStepDegrees = 15.0f;
  // One step of the scale buttons: up multiplies by it, down divides, so up then down is where
  // it was.
  static constexpr float kScaleStep = 1.1f;
  // The model's uniform scale stays within these, as in the viewer.
  static constexpr float kMinScale = 0.3f;
  static constexpr float kMaxScale = 8.0f;
  static constexpr float kHintSeconds = 5.0f;
  // A finger on the screen hides the hint only once it has been up this long.
  static constexpr float kHintMinimumSeconds = 0.6f;

  Ref<ObjectSelectAndMove> osam;
  Ref<GameObject> ArSceneHolder;
  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<GameObject> RemoveButton;
  Ref<GameObject> scanninAnimation;
  RoutineHandle currentCorotine;
  // The turn and scale buttons: shown while a model is selected.
  Ref<GameObject> turnAndScaleButtons;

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

  // Turn the selected model by one step, counter-clockwise (left) or clockwise (right) seen from
  // above, and scale it by one step.
  void Click_RotateLeft();
  void Click_RotateRight();
  void Click_ScaleUp();
  void Click_ScaleDown();

  // Remembers the selection of this press for the click that ends it.
  void rememberSelectionAtPress();
  // Shows the turn and scale buttons with a selection; forgets a remembered press once the
  // pointer is up again.
  void update() override;

  void remapRefs(const EntityRemap& remap) override;

  // The model a button's click acts on: the one selected at its press when one was remembered,
  // else the current selection; none when nothing is (or was) selected. The press is forgotten.
  GameObject* takeButtonSelection();

 private:
  void forgetPress();
  void turnSelection(float degrees);
  void scaleSelection(float factor);
  void toast(const char* message);

  bool pressRemembered_ = false;
  Ref<GameObject> selectionAtPress_;
};

}  // namespace habitaro
