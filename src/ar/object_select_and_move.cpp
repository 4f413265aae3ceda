/*
 * Turns press timing into one selected model at a time. Each call of isObjectSelected runs the
 * touch or the mouse path, which notes when a press began and what it hit, then calls SelecteObj
 * once the hold is long enough or DeselectObj after a short tap. Both climb from the given object
 * to the model with the components, switch its gestures and bobbing, and tell the tools page and
 * the user. initialTime and tempHit carry a press from frame to frame, while selectedObj blocks
 * further picks until it is cleared.
 */
#include "ar/object_select_and_move.h"

#include "ar/ar_time.h"
#include "ar/selection_tools_script.h"
#include "ar/vibrate_controller.h"
#include "ar/when_object_is_selected.h"
#include "platform/gestures/drag_translate.h"
#include "platform/gestures/pinch_scale.h"
#include "platform/gestures/twist_rotate.h"
#include "platform/scene.h"
#include "platform/ui/event_system.h"
#include "platform/world/box_collider.h"
#include "platform/world/physics.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

// Shorter than the default hold of 0.5, so the release that ends a selecting hold comes too late
// to count as a tap and undo it.
constexpr double kQuickTapSeconds = 0.3;
constexpr const char* kSelectedHint =
    "Use one finger to drag and two fingers to rotate or scale the selected item.";
constexpr const char* kDeselectedHint =
    "Item deselected, To select a new item, press and hold on it.";

// A press or a release first seen in this frame happened before the frame began: a finger that
// went down in the frame before a half-second wait has been held half a second at its end.
double startOfThisFrame(const Scene& scene) {
  return scene.time().time - scene.time().deltaTime;
}

}  // namespace

void ObjectSelectAndMove::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  if (!uim) scene().log().warning("ObjectSelectAndMove: no UIManager tagged \"UIManager\"");
}

void ObjectSelectAndMove::remapRefs(const EntityRemap& remap) {
  arCamera.remap(remap);
  selectedObj.remap(remap);
  uim.remap(remap);
  tempHit.remap(remap);
  eventSystem_.remap(remap);
}

bool ObjectSelectAndMove::isObjectSelected() {
  // The input runs first, so a model picked in this frame gets its drag set right away and one
  // deselected in this frame reports false.
  if (scene().platform() == PlatformFlavour::Editor) {
    forEditorTouch1();
  } else {
    forMobileTouch1();
  }
  if (!selectedObj) return false;
  // Two fingers twist or pinch; they must not drag the model as well.
  if (auto* drag = selectedObj->getComponent<DragTranslate>()) {
    drag->setEnabled(scene().input().touchCount() != 2);
  }
  return true;
}

bool ObjectSelectAndMove::beganOverUi(int pointerId) {
  if (!eventSystem_) eventSystem_ = EventSystem::find(scene());
  return eventSystem_ && eventSystem_->touchBeganOverUi(pointerId);
}

GameObject* ObjectSelectAndMove::modelUnder(glm::vec2 screenPoint) {
  if (!arCamera) {
    scene().log().warning("ObjectSelectAndMove: arCamera is not set");
    return nullptr;
  }
  const auto hit = raycast(scene(), arCamera->screenPointToRay(screenPoint), ArArticleLayer);
  return hit ? &hit->collider->gameObject() : nullptr;
}

void ObjectSelectAndMove::forMobileTouch1() {
  const Input& input = scene().input();
  if (input.touchCount() == 0) return;
  const Touch& touch = input.touch(0);
  // A finger that came down on a button belongs to the UI: it neither selects nor deselects.
  if (beganOverUi(touch.fingerId)) return;
  const double now = scene().time().time;
  if (touch.phase == TouchPhase::Began) {
    scene().log().info("mobile_tap2");
    // Set even when the press hits no model, so a quick tap on empty space also deselects.
    initialTime = startOfThisFrame(scene());
    if (GameObject* hit = modelUnder(touch.position)) {
      scene().log().info("mobile_raycast_success: " + hit->name());
      // With a model selected no other is armed; the first has to be let go before a new hold can
      // select.
      if (!selectedObj) {
        tempHit = hit;
        scene().log().info("mobile_hit: " + hit->name());
      }
    }
  }
  // The press frame itself counts: at 60 frames a second it measures 1/60 s and the 30th frame
  // reaches 0.5. A frame in which the finger moves does not select, even past the limit.
  if (tempHit && !selectedObj && touch.phase == TouchPhase::Stationary &&
      atLeast(now - initialTime, ClickAndHoldDuration)) {
    SelecteObj(tempHit);
    tempHit = nullptr;
  }
  // Both ends are taken at the start of their frames: at 60 a second, a release 12 frames after
  // the press measures 0.2 s and deselects, while 18 frames give 0.3 and do not.
  if (touch.phase == TouchPhase::Ended &&
      lessThan(startOfThisFrame(scene()) - initialTime, kQuickTapSeconds) && selectedObj) {
    scene().log().info("mobile_tap3");
    DeselectObj(selectedObj);
  }
}

void ObjectSelectAndMove::forEditorTouch1() {
  const Input& input = scene().input();
  if (beganOverUi(kMousePointerId)) return;
  const double now = scene().time().time;
  if (input.mouseButtonDown()) {
    scene().log().info("editor2_tap2");
    initialTime = startOfThisFrame(scene());
    if (GameObject* hit = modelUnder(input.mousePosition())) {
      scene().log().info("editor1_raycast_success: " + hit->name());
      if (!selectedObj) {
        tempHit = hit;
        scene().log().info("editor1_hit: " + hit->name());
      }
    }
  }
  // Unlike the touch path, this needs only a held button, so moving the mouse does not delay the
  // selection.
  if (tempHit && input.mouseButton() && !selectedObj &&
      atLeast(now - initialTime, ClickAndHoldDuration)) {
    SelecteObj(tempHit);
    tempHit = nullptr;
  }
  if ((input.mouseButtonUp() || !input.mouseButton()) &&
      lessThan(startOfThisFrame(scene()) - initialTime, kQuickTapSeconds) && selectedObj) {
    scene().log().info("editor1_tap3");
    DeselectObj(selectedObj);
  }
}

GameObject* ObjectSelectAndMove::selectable(GameObject* g) {
  // A collider deep inside a model leads up to the model's root, which carries the components.
  for (GameObject* object = g; object; object = object->parent()) {
    // All four must sit on the same object, because the callers use WhenObjectIsSelected without a
    // null check. A null `g` skips the loop and gives null.
    if (object->getComponent<WhenObjectIsSelected>() && object->getComponent<TwistRotate>() &&
        object->getComponent<PinchScale>() && object->getComponent<DragTranslate>()) {
      return object;
    }
  }
  return nullptr;
}

SelectionToolsScript* ObjectSelectAndMove::selectionTools() const {
  SelectionToolsScript* tools =
      uim && uim->SelectionToolsPageUI
          ? uim->SelectionToolsPageUI->getComponent<SelectionToolsScript>()
          : nullptr;
  if (!tools) scene().log().warning("ObjectSelectAndMove: no SelectionToolsScript on the page");
  return tools;
}

void ObjectSelectAndMove::SelecteObj(Ref<GameObject> g) {
  GameObject* model = selectable(g.get());
  if (!model) return;
  model->getComponent<WhenObjectIsSelected>()->setEnabled(true);
  activateGestures(*model);
  // Set before the tools page is told, so code that reads the selection from there finds the new
  // model.
  selectedObj = model;
  if (uim) uim->GreenToastMessage(kSelectedHint, 8.0f);
  if (auto* tools = selectionTools()) tools->ObjectSelected();
  vibrateFor(0.05f);
}

void ObjectSelectAndMove::DeselectObj(Ref<GameObject> g) {
  GameObject* model = selectable(g.get());
  if (!model) return;
  deactivateGestures(*model);
  model->getComponent<WhenObjectIsSelected>()->deselect();
  // Unlike in releaseSelection, the selection is already empty when the tools page hears of it.
  selectedObj = nullptr;
  vibrateFor(0.1f);
  if (auto* tools = selectionTools()) tools->ObjectDeSelected();
  if (uim) uim->GreenToastMessage(kDeselectedHint, 8.0f);
}

void ObjectSelectAndMove::releaseSelection() {
  if (GameObject* model = selectable(selectedObj.get())) {
    deactivateGestures(*model);
    model->getComponent<WhenObjectIsSelected>()->deselect();
    if (auto* tools = selectionTools()) tools->ObjectDeSelected();
  }
  // Outside the check, so a selection that no longer carries its components is dropped too.
  selectedObj = nullptr;
}

void ObjectSelectAndMove::activateGestures(GameObject& g) {
  scene().log().info("activating: " + g.name());
  if (auto* twist = g.getComponent<TwistRotate>()) twist->setEnabled(true);
  if (auto* pinch = g.getComponent<PinchScale>()) pinch->setEnabled(true);
  if (auto* drag = g.getComponent<DragTranslate>()) drag->setEnabled(true);
}

void ObjectSelectAndMove::deactivateGestures(GameObject& g) {
  scene().log().info("deactivating: " + g.name());
  if (auto* twist = g.getComponent<TwistRotate>()) twist->setEnabled(false);
  if (auto* pinch = g.getComponent<PinchScale>()) pinch->setEnabled(false);
  if (auto* drag = g.getComponent<DragTranslate>()) drag->setEnabled(false);
}

// The given length is cut to a fifth: 0.05 on selection becomes 0.01, and 0.1 on deselection
// becomes 0.02.
void ObjectSelectAndMove::vibrateFor(float duration) {
  // A controller of its own, on no scene object: it buzzes once and cannot schedule the second
  // buzz; that refusal is ignored, as every vibration error is.
  vibrateController = std::make_shared<VibrateController>(scene().vibration());
  (void)vibrateController->Vibrate(duration * 0.2f);
}

}  // namespace habitaro
