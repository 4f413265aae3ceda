/*
 * Adds the collider to its scene's active list when enabled, removes it when disabled.
 */
#include "platform/world/box_collider.h"

#include "platform/scene.h"

namespace habitaro {

void BoxCollider::onEnable() {
  scene().noteColliderActive(*this, true);
}

void BoxCollider::onDisable() {
  scene().noteColliderActive(*this, false);
}

}  // namespace habitaro
