#include "ar/when_object_is_selected.h"

#include "platform/game_object.h"
#include "platform/gestures/drag_translate.h"
#include "platform/scene.h"

namespace habitaro {

void WhenObjectIsSelected::onEnable() {
  if (measured_) return;
  measured_ = true;
  const Transform& transform = gameObject().transform();
  InitialPosition = transform.position().y;
  InitialScale = transform.localScale().x;
  maxPostion = 0.1f;
  speed = 0.25f;
}

float WhenObjectIsSelected::scaleRatio() const {
  // A model squashed to nothing at its first selection has no scale to compare with.
  return InitialScale != 0.0f ? gameObject().transform().localScale().x / InitialScale : 1.0f;
}

void WhenObjectIsSelected::update() {
  Transform& transform = gameObject().transform();
  ScalingScale = scaleRatio();
  if (updateInitialPosition) {
    InitialPosition = transform.position().y;
    updateInitialPosition = false;
  }
  if (currentPosition >= maxPostion * ScalingScale) direction = -1;
  if (currentPosition <= 0.0f) direction = 1;
  currentPosition += static_cast<float>(scene().time().deltaTime) * static_cast<float>(direction) *
                     speed * ScalingScale;
  setWorldHeight(InitialPosition + currentPosition);
  // Drags go over the floor the model rests on, not over the height it has bobbed to.
  if (auto* drag = gameObject().getComponent<DragTranslate>()) drag->planeHeight = InitialPosition;
}

void WhenObjectIsSelected::deselect() {
  setWorldHeight(InitialPosition);
  updateInitialPosition = true;
  if (auto* drag = gameObject().getComponent<DragTranslate>()) drag->planeHeight.reset();
  setEnabled(false);
}

void WhenObjectIsSelected::setWorldHeight(float height) {
  Transform& transform = gameObject().transform();
  glm::vec3 position = transform.position();
  position.y = height;
  transform.setPosition(position);
}

}  // namespace habitaro
