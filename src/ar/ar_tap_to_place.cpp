/*
 * Turns a chosen model template into one object standing on a detected plane. The template is
 * stored and any selection released; from then on the per-frame update shows the planes and waits
 * for a touch or click that did not begin on the UI. That point is raycast, and the first hit's
 * pose goes to the placing step, which copies the template, hands the copy to the selection
 * component and clears the template. The stored template and the wait timer carry the state
 * between frames.
 */
#include "ar/ar_tap_to_place.h"

#include "ar/ar_time.h"
#include "ar/object_select_and_move.h"
#include "ar/when_object_is_selected.h"
#include "backend/my_api.h"
#include "content/my_ar_api.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/ar/ar_raycast_manager.h"
#include "platform/scene.h"
#include "platform/ui/event_system.h"
#include "platform/world/mesh_renderer.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

// Measured from the first frame a template waits: if that is at 10.0 s, a touch at 10.2 s is
// ignored and one at 10.4 s may place.
constexpr double kTouchWaitSeconds = 0.3;
constexpr const char* kArticlesLayer = "ArArticlesLayer";

}  // namespace

void ArTapToPlace::awake() {
  // Missing references only log a warning here, so later uses of them check for null.
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
  if (!api) scene().log().warning("ArTapToPlace: no MyApi tagged \"myApi\"");
  _arRaycastManager = gameObject().getComponent<ArRaycastManager>();
  if (!_arRaycastManager) {
    scene().log().warning("ArTapToPlace: no ArRaycastManager on " + gameObject().name());
  }
  planeManager_ = gameObject().getComponent<ArPlaneManager>();
  if (!planeManager_) {
    scene().log().warning("ArTapToPlace: no ArPlaneManager on " + gameObject().name());
  }
}

void ArTapToPlace::remapRefs(const EntityRemap& remap) {
  // A Ref member added later needs its own line here, as nothing else in this code remaps it.
  api.remap(remap);
  gameObjectToInstantiate.remap(remap);
  osam.remap(remap);
  spawnedObject.remap(remap);
  _arRaycastManager.remap(remap);
  planeManager_.remap(remap);
  eventSystem_.remap(remap);
}

void ArTapToPlace::SetObjectToInstantiateTo(Ref<GameObject> gasset) {
  gameObjectToInstantiate = gasset;
  spawnedObject = nullptr;
  if (osam && osam->uim) {
    osam->uim->GreenToastMessage("Choose a location on a flat surface to place the new object.",
                                 5.0f);
  }
  // While something is selected, update() returns before it reaches the template, so a held
  // selection would block placing.
  if (osam) osam->releaseSelection();
}

void ArTapToPlace::addSelectionBobbing(GameObject& gasset) {
  // Keeps a repeated call from adding a second component; the first starts disabled.
  if (gasset.getComponent<WhenObjectIsSelected>()) return;
  gasset.addComponent<WhenObjectIsSelected>().setEnabled(false);
}

bool ArTapToPlace::TryGetTouchPosition(glm::vec2& touchPosition) const {
  const Input& input = scene().input();
  if (input.touchCount() > 0) {
    touchPosition = input.touch(0).position;
    return true;
  }
  touchPosition = glm::vec2(0.0f);
  return false;
}

void ArTapToPlace::SetLayerRecursively(GameObject& obj, int newLayer) {
  obj.setLayerRecursively(newLayer);
}

void ArTapToPlace::setPlanesShown(bool shown) {
  if (planeManager_) planeManager_->SetTrackablesActive(shown);
}

bool ArTapToPlace::beganOverUi(int pointerId) {
  // Looked up on first need and kept; without an event system no touch counts as over the UI.
  if (!eventSystem_) eventSystem_ = EventSystem::find(scene());
  return eventSystem_ && eventSystem_->touchBeganOverUi(pointerId);
}

GameObject* ArTapToPlace::arSceneHolder() const {
  // The cast gives null when the api in use is not a MyArApi, and the caller then leaves the copy
  // unparented.
  auto* models = api ? dynamic_cast<MyArApi*>(api->arapi.get()) : nullptr;
  return models ? models->ArSceneHolder.get() : nullptr;
}

void ArTapToPlace::update() {
  // Step 1: planes show only while a template waits and nothing is selected.
  setPlanesShown(false);
  if (!osam) {
    scene().log().warning("ArTapToPlace: osam is not set");
    return;
  }
  // Step 2: this frame's selection input.
  if (osam->isObjectSelected()) {
    scene().log().info("an object is selected:" + osam->selectedObj->name());
    initTimer = -1.0;
    return;
  }
  // Step 3: nothing to place.
  if (!gameObjectToInstantiate) {
    initTimer = -1.0;
    return;
  }
  // Step 4: a template waits.
  scene().log().info("Trying to put a new object on the scene");
  setPlanesShown(true);
  const double now = scene().time().time;
  // -1.0 marks a stopped timer. It is only ever compared with that same assigned value, so exact
  // equality works.
  if (initTimer == -1.0) initTimer = now;

  const Input& input = scene().input();
  glm::vec2 touchPosition;
  const bool touched = TryGetTouchPosition(touchPosition);
  // A touch takes precedence, so one frame never handles both.
  const bool clicked = !touched && input.mouseButtonDown();
  if (!touched && !clicked) return;
  // A finger (or the mouse) that came down on a button belongs to the UI: it places nothing.
  if (beganOverUi(touched ? input.touch(0).fingerId : kMousePointerId)) return;
  // A click places where the mouse points.
  if (clicked) touchPosition = input.mousePosition();
  if (!greaterThan(now - initTimer, kTouchWaitSeconds)) return;

  if (!_arRaycastManager || !_arRaycastManager->Raycast(touchPosition, hits_) || hits_.empty()) {
    if (osam->uim) {
      osam->uim->ToastMessage("No plane found, kindly choose a spot on a flat surface.", 5.0f);
    }
    // The template and timer stay as they are, so the next tap can try again.
    return;
  }
  place(hits_.front().pose);
}

// Needs a template and osam, both of which update() has checked.
void ArTapToPlace::place(const Pose& pose) {
  GameObject& copy = scene().instantiate(*gameObjectToInstantiate);
  copy.transform().setPosition(pose.position);
  copy.transform().setRotation(pose.rotation);
  spawnedObject = copy;
  if (GameObject* holder = arSceneHolder()) {
    copy.setParent(holder, true);
  } else {
    scene().log().warning("ArTapToPlace: no MyArApi.ArSceneHolder to place the model under");
  }
  copy.setActive(true);
  // Set again after parenting, so the copy ends at the hit point whatever the new parent did to
  // its position.
  copy.transform().setPosition(pose.position);
  // Its contact shadow stays on the plane it was put on, also while it bobs up selected.
  auto* shadowFloor = copy.getComponent<ContactShadowFloor>();
  if (!shadowFloor) shadowFloor = &copy.addComponent<ContactShadowFloor>();
  shadowFloor->y = pose.position.y;
  const int layer = scene().layers().layerOf(kArticlesLayer);
  if (layer >= 0) {
    SetLayerRecursively(copy, layer);
  } else {
    scene().log().warning(std::string("ArTapToPlace: no layer is named ") + kArticlesLayer);
  }
  // One template places one object; another needs a new SetObjectToInstantiateTo call.
  gameObjectToInstantiate = nullptr;
  osam->SelecteObj(spawnedObject);
  osam->initialTime = -10.0;
}

}  // namespace habitaro
