/*
 * Hit tests from an aim point each frame and moves a marker object to the first hit's pose. The
 * marker is hidden whenever one condition fails: no template waits, a model is selected, or the
 * ray meets nothing. Missing references are logged once in awake and then tolerated, so update
 * keeps running without them.
 */
#include "ar/placement_reticle.h"

#include "ar/ar_tap_to_place.h"
#include "ar/object_select_and_move.h"
#include "platform/ar/ar_raycast_manager.h"
#include "platform/scene.h"

namespace habitaro {

void PlacementReticle::awake() {
  raycastManager_ = gameObject().getComponent<ArRaycastManager>();
  if (!raycastManager_) {
    scene().log().warning("PlacementReticle: no ArRaycastManager on " + gameObject().name());
  }
  if (!placement) scene().log().warning("PlacementReticle: placement is not set");
  if (!reticle) scene().log().warning("PlacementReticle: reticle is not set");
}

void PlacementReticle::remapRefs(const EntityRemap& remap) {
  placement.remap(remap);
  selection.remap(remap);
  reticle.remap(remap);
  raycastManager_.remap(remap);
}

glm::vec2 PlacementReticle::aimPoint() const {
  if (scene().platform() == PlatformFlavour::Editor) return scene().input().mousePosition();
  // The middle of what the AR camera draws: in a wide window that is the app's column.
  if (raycastManager_ && raycastManager_->camera) {
    return raycastManager_->camera->viewport().center();
  }
  const Screen& screen = scene().screen();
  // Without a raycast camera the whole screen's middle serves: 1080 x 1920 gives (540, 960).
  return glm::vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)) * 0.5f;
}

bool PlacementReticle::modelWaits() const {
  // A selected model takes the touches first: while one is, a tap places nothing.
  const bool selected = selection && selection->selectedObj;
  return placement && placement->gameObjectToInstantiate && !selected;
}

void PlacementReticle::update() {
  if (!reticle) return;
  // The order matters: the raycast runs only while a model waits, and front() below needs a
  // non-empty list.
  if (!modelWaits() || !raycastManager_ || !raycastManager_->Raycast(aimPoint(), hits_) ||
      hits_.empty()) {
    setShown(false);
    return;
  }
  const Pose& pose = hits_.front().pose;
  reticle->transform().setPosition(pose.position);
  reticle->transform().setRotation(pose.rotation);
  setShown(true);
}

void PlacementReticle::onDisable() {
  // A disabled component gets no update, so the marker would otherwise stay visible at its last
  // pose.
  setShown(false);
}

void PlacementReticle::setShown(bool shown) {
  // Called every frame, so it touches the object only when its state really changes.
  if (reticle && reticle->activeSelf() != shown) reticle->setActive(shown);
}

}  // namespace habitaro
