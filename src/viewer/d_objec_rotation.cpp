/*
 * Turns a turntable either by a steady spin or by the pointer's sideways movement, both through
 * turn(). A press swaps the spin for a drag and records its time and position. update() then
 * applies each frame's movement, and release() compares times to decide whether the spin resumes.
 */
#include "viewer/d_objec_rotation.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/primary_pointer.h"
#include "platform/scene.h"

namespace habitaro {

void dObjecRotation::awake() {
  random_.seed(randomSeed);
  GameObject& root = gameObject();
  if (root.childCount() == 0) {
    scene().log().warning("dObjecRotation: the turntable root \"" + root.name() +
                          "\" has no models to show");
    return;
  }
  // Both ends are inclusive, hence the minus one; the return above keeps a count of zero from
  // wrapping around.
  std::uniform_int_distribution<std::size_t> pick(0, root.childCount() - 1);
  root.child(pick(random_)).setActive(true);
}

void dObjecRotation::update() {
  const PrimaryPointer pointer = primaryPointer(scene().input(), scene().platform(), lastPointer_);
  lastPointer_ = pointer.position;
  const float frameTime = static_cast<float>(scene().time().deltaTime);

  if (autoRotate) turn(rotationSpeed * frameTime);
  if (manualRotate) {
    // Moving the pointer to the left turns the model in the positive direction.
    turn(ManualRotationSpeed * (initialMousePosition.x - pointer.position.x) * frameTime);
    // The next frame then counts only new movement: 10 pixels left over 0.02 s at speed 1 gives
    // 0.2 degrees.
    initialMousePosition = glm::vec3(pointer.position, 0.0f);
  }
  if (pointer.released) {
    scene().log().info("mouse up");
    release();
  }
}

void dObjecRotation::onDisable() {
  if (manualRotate) release();
}

void dObjecRotation::ClickedOnUIRenderingTexture() {
  scene().log().info("ClickedOnUIRenderingTexture");
  autoRotate = false;
  initialMousePosition = glm::vec3(pointerPosition(), 0.0f);
  manualRotate = true;
  initialTime = static_cast<float>(scene().time().time);
}

void dObjecRotation::turn(float degrees) {
  Transform& transform = gameObject().transform();
  // Multiplying on the right turns about the root's own axis, even when tilted.
  transform.setLocalRotation(transform.localRotation() *
                             glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void dObjecRotation::release() {
  manualRotate = false;
  // After a press at 2.0 s, release at 2.2 s resumes the spin; at 2.5 s autoRotate stays as it is.
  if (scene().time().time - initialTime < kClickSeconds) autoRotate = true;
}

glm::vec2 dObjecRotation::pointerPosition() const {
  return primaryPointer(scene().input(), scene().platform(), lastPointer_).position;
}

}  // namespace habitaro
