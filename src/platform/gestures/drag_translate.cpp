#include "platform/gestures/drag_translate.h"

#include <cmath>
#include <optional>

#include <glm/geometric.hpp>

#include "platform/game_object.h"
#include "platform/scene.h"

namespace habitaro {

namespace {

// Where the ray through `screenPoint` meets the horizontal plane at `height`, if it meets it in
// front of the camera.
std::optional<glm::vec3> pointOnPlane(const Camera& camera, glm::vec2 screenPoint, float height) {
  const Ray ray = camera.screenPointToRay(screenPoint);
  if (std::abs(ray.direction.y) < 1e-6f) return std::nullopt;
  const float along = (height - ray.origin.y) / ray.direction.y;
  if (!(along > 0.0f)) return std::nullopt;
  return ray.origin + along * ray.direction;
}

}  // namespace

void DragTranslate::update() {
  const std::vector<Touch>& fingers = fingers_.read(scene());
  if (fingers.size() != 1 || !camera) {
    // No finger, or two or more: twists and pinches are not drags. The finger left over when the
    // others lift starts a drag of its own, from where it is then.
    finger_.reset();
    const Touch* leftOver = nullptr;
    int stillDown = 0;
    for (const Touch& touch : fingers) {
      if (lifted(touch)) continue;
      leftOver = &touch;
      ++stillDown;
    }
    if (camera && stillDown == 1 && leftOver->phase != TouchPhase::Began) {
      finger_ = FollowedFinger{leftOver->fingerId, leftOver->position, leftOver->position};
      moving_ = false;
    }
    return;
  }
  const Touch& touch = fingers.front();
  if (!finger_ || !continues(*finger_, touch)) {
    finger_ = FollowedFinger{touch.fingerId, touch.position, touch.position};
    moving_ = false;
  } else {
    if (!moving_ && glm::distance(touch.position, finger_->anchor) >= startThresholdPixels) {
      // The way from the press point to here counts too: the object catches up with the finger.
      moving_ = true;
      finger_->last = finger_->anchor;
    }
    if (moving_) moveBetween(finger_->last, touch.position);
    finger_->last = touch.position;
  }
  if (lifted(touch)) finger_.reset();
}

void DragTranslate::moveBetween(glm::vec2 from, glm::vec2 to) {
  // Both points go through the camera as it stands now: a camera that follows the object keeps
  // the same view of the floor, so the difference is the finger's travel over the floor.
  Transform& transform = gameObject().transform();
  glm::vec3 position = transform.position();
  const float height = planeHeight.value_or(position.y);
  const auto start = pointOnPlane(*camera, from, height);
  const auto end = pointOnPlane(*camera, to, height);
  if (!start || !end) return;
  position.x += end->x - start->x;
  position.z += end->z - start->z;
  transform.setPosition(position);
}

void DragTranslate::onDisable() {
  finger_.reset();
}

void DragTranslate::remapRefs(const EntityRemap& remap) {
  camera.remap(remap);
}

}  // namespace habitaro
