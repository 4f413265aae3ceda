#include "ar/selection_tools_script.h"

#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "ar/object_select_and_move.h"
#include "backend/my_api.h"
#include "content/my_glb_api.h"
#include "platform/primary_pointer.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr float kToastSeconds = 2.0f;

// Whether a finger (on the editor, the primary mouse button) is on the screen this frame. A touch
// that ended or was cancelled in this frame is still listed, but its finger is gone.
bool fingerOnScreen(Scene& scene) {
  const Input& input = scene.input();
  for (const Touch& touch : input.touches()) {
    if (touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled) return true;
  }
  return scene.platform() == PlatformFlavour::Editor && input.mouseButton();
}

}  // namespace

void SelectionToolsScript::OnRemoveObject_click() {
  GameObject* selected = takeButtonSelection();
  // Saying "removed" when nothing was would tell the user something that did not happen.
  if (!selected) {
    toast("Nothing is selected: press and hold an object to select it.");
    return;
  }
  scene().destroy(*selected);
  toast("Object removed");
}

void SelectionToolsScript::OnResetScene_click() {
  forgetPress();
  if (ArSceneHolder) {
    GameObject& holder = *ArSceneHolder;
    while (holder.childCount() > 0) {
      scene().log().info("childs:" + std::to_string(holder.childCount()));
      scene().destroyImmediate(holder.child(0));
      if (scene().input().key(Key::A)) break;
    }
  } else {
    scene().log().warning("SelectionToolsScript: ArSceneHolder is not wired; nothing to remove");
  }

  MyGlbApi* glb = nullptr;
  if (api && api->arapi) glb = api->arapi->gameObject().getComponent<MyGlbApi>();
  if (glb) {
    glb->resetGltfList();
  } else {
    scene().log().warning(
        "SelectionToolsScript: no MyGlbApi beside api.arapi; the loaded models stay remembered");
  }
  toast("Removing all the objects.");
}

void SelectionToolsScript::resetScanningAnimation() {
  scene().log().info("Start scan animation");
  if (scanninAnimation) {
    scanninAnimation->setActive(true);
  } else {
    scene().log().warning("SelectionToolsScript: scanninAnimation is not wired");
  }
  if (currentCorotine) stopRoutine(currentCorotine);
  currentCorotine = startRoutine(waitForDurationAndStop(kHintSeconds));
}

Routine SelectionToolsScript::waitForDurationAndStop(float duration) {
  float counter = 0.0f;
  while (true) {
    if (!(counter < duration)) break;
    if (fingerOnScreen(scene()) && counter > kHintMinimumSeconds) break;
    counter += static_cast<float>(scene().time().deltaTime);
    co_await nextFrame();
  }
  stopScanningAnimation();
}

void SelectionToolsScript::stopScanningAnimation() {
  scene().log().info("Stop scan animation");
  if (scanninAnimation) scanninAnimation->setActive(false);
}

void SelectionToolsScript::Click_RotateLeft() {
  turnSelection(kTurnStepDegrees);
}

void SelectionToolsScript::Click_RotateRight() {
  turnSelection(-kTurnStepDegrees);
}

void SelectionToolsScript::Click_ScaleUp() {
  scaleSelection(kScaleStep);
}

void SelectionToolsScript::Click_ScaleDown() {
  scaleSelection(1.0f / kScaleStep);
}

void SelectionToolsScript::rememberSelectionAtPress() {
  pressRemembered_ = true;
  selectionAtPress_ = osam ? osam->selectedObj : Ref<GameObject>();
}

void SelectionToolsScript::update() {
  if (turnAndScaleButtons) {
    const bool selected = osam && osam->selectedObj;
    if (turnAndScaleButtons->activeSelf() != selected) turnAndScaleButtons->setActive(selected);
  }
  if (!pressRemembered_) return;
  // The click of a press comes in the frame the pointer goes up (the event system runs first),
  // so a press still remembered after that ended without a click.
  const PrimaryPointer pointer = primaryPointer(scene().input(), scene().platform());
  if (!pointer.held && !pointer.released) forgetPress();
}

GameObject* SelectionToolsScript::takeButtonSelection() {
  GameObject* selected =
      pressRemembered_ ? selectionAtPress_.get() : (osam ? osam->selectedObj.get() : nullptr);
  forgetPress();
  return selected;
}

void SelectionToolsScript::forgetPress() {
  pressRemembered_ = false;
  selectionAtPress_ = nullptr;
}

void SelectionToolsScript::turnSelection(float degrees) {
  GameObject* selected = takeButtonSelection();
  if (!selected) return;
  Transform& transform = selected->transform();
  const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
  transform.setRotation(glm::normalize(turn * transform.rotation()));
}

void SelectionToolsScript::scaleSelection(float factor) {
  GameObject* selected = takeButtonSelection();
  if (!selected) return;
  Transform& transform = selected->transform();
  const glm::vec3 scale = transform.localScale();
  if (!(scale.x > 0.0f)) return;
  // The x component stands for the whole: a model may carry an uneven scale of its own, which
  // keeps its proportions. A model that pinching took outside the range is only ever brought
  // toward it, never pushed further out nor jumped back across it.
  float target = scale.x * factor;
  if (factor > 1.0f) target = std::min(target, std::max(kMaxScale, scale.x));
  if (factor < 1.0f) target = std::max(target, std::min(kMinScale, scale.x));
  transform.setLocalScale(scale * (target / scale.x));
}

void SelectionToolsScript::toast(const char* message) {
  if (uim) {
    uim->ToastMessage(message, kToastSeconds);
  } else {
    scene().log().warning(std::string("SelectionToolsScript: uim is not wired; no toast: ") +
                          message);
  }
}

void SelectionToolsScript::remapRefs(const EntityRemap& remap) {
  osam.remap(remap);
  ArSceneHolder.remap(remap);
  uim.remap(remap);
  api.remap(remap);
  RemoveButton.remap(remap);
  scanninAnimation.remap(remap);
  turnAndScaleButtons.remap(remap);
  selectionAtPress_.remap(remap);
}

}  // namespace habitaro
