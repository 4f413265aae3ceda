#include "platform/transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/game_object.h"

namespace habitaro {

void Transform::setLocalPosition(const glm::vec3& position) {
  localPosition_ = position;
  markWorldStale();
}

void Transform::setLocalRotation(const glm::quat& rotation) {
  localRotation_ = rotation;
  markWorldStale();
  // A layout of the parent's children (a grid) reads their scale and turn.
  owner_->reportToParent();
}

void Transform::setLocalScale(const glm::vec3& scale) {
  localScale_ = scale;
  markWorldStale();
  owner_->reportToParent();
}

void Transform::markWorldStale() {
  // With a stack of its own rather than recursion: a tree can be deeper than the call stack.
  if (worldStale_) return;
  std::vector<Transform*> pending{this};
  while (!pending.empty()) {
    Transform* transform = pending.back();
    pending.pop_back();
    transform->worldStale_ = true;
    const GameObject& object = *transform->owner_;
    for (std::size_t i = 0; i < object.childCount(); ++i) {
      Transform& below = object.child(i).transform();
      if (!below.worldStale_) pending.push_back(&below);
    }
  }
}

const Transform::World& Transform::world() const {
  if (!worldStale_) return world_;
  // The stale ancestors, nearest first, up to the first one whose values are current (or the
  // root); they are then brought up to date from the top down.
  std::vector<const Transform*> stale{this};
  for (const GameObject* up = owner_->parent(); up && up->transform().worldStale_;
       up = up->parent()) {
    stale.push_back(&up->transform());
  }
  for (auto it = stale.rbegin(); it != stale.rend(); ++it)
    (*it)->refreshWorld();
  return world_;
}

void Transform::refreshWorld() const {
  const GameObject* parent = owner_->parent();
  if (parent) {
    const World& above = parent->transform().world_;
    world_.matrix = above.matrix * localMatrix();
    world_.rotation = above.rotation * localRotation_;
    world_.lossyScale = above.lossyScale * localScale_;
  } else {
    world_.matrix = localMatrix();
    world_.rotation = localRotation_;
    world_.lossyScale = localScale_;
  }
  worldStale_ = false;
}

glm::mat4 Transform::localMatrix() const {
  // A point is scaled first, then rotated, then moved, as the rightmost factor applies first.
  glm::mat4 matrix = glm::translate(glm::mat4(1.0f), localPosition_);
  matrix *= glm::mat4_cast(localRotation_);
  return glm::scale(matrix, localScale_);
}

void Transform::setPosition(const glm::vec3& world) {
  const GameObject* parent = owner_->parent();
  // Under an unrotated parent at x = 10 with scale 2, world x = 14 becomes local x = 2.
  setLocalPosition(parent ? glm::vec3(parent->transform().worldToLocal() * glm::vec4(world, 1.0f))
                          : world);
}

void Transform::setRotation(const glm::quat& world) {
  const GameObject* parent = owner_->parent();
  // World rotation is parent times local, so the parent's inverse goes on the left.
  setLocalRotation(parent ? glm::inverse(parent->transform().rotation()) * world : world);
}

void Transform::rotateLocal(const glm::vec3& eulerDegrees) {
  // Multiplying on the right turns about the object's own axes; normalizing stops rounding errors
  // from building up over repeated calls.
  setLocalRotation(glm::normalize(localRotation_ * glm::quat(glm::radians(eulerDegrees))));
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}

void Transform::setWorldMatrix(const glm::mat4& world) {
  const GameObject* parent = owner_->parent();
  const glm::mat4 local = parent ? parent->transform().worldToLocal() * world : world;
  glm::vec3 axes[3] = {glm::vec3(local[0]), glm::vec3(local[1]), glm::vec3(local[2])};
  glm::vec3 scale(glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2]));
  // A mirrored basis keeps its handedness in the scale, not in the rotation.
  if (glm::dot(glm::cross(axes[0], axes[1]), axes[2]) < 0.0f) scale.x = -scale.x;
  glm::mat3 basis(1.0f);
  for (int i = 0; i < 3; ++i) {
    if (scale[i] != 0.0f) basis[i] = axes[i] / scale[i];
  }
  localPosition_ = glm::vec3(local[3]);
  localScale_ = scale;
  localRotation_ = glm::normalize(glm::quat_cast(basis));
  markWorldStale();
  owner_->reportToParent();
}

}  // namespace habitaro
