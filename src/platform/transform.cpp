#include "platform/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/game_object.h"

namespace habitaro {

glm::mat4 Transform::localMatrix() const {
  glm::mat4 matrix = glm::translate(glm::mat4(1.0f), localPosition);
  matrix *= glm::mat4_cast(localRotation);
  return glm::scale(matrix, localScale);
}

glm::mat4 Transform::localToWorld() const {
  const GameObject* parent = owner_->parent();
  return parent ? parent->transform().localToWorld() * localMatrix() : localMatrix();
}

glm::vec3 Transform::position() const {
  return glm::vec3(localToWorld()[3]);
}

void Transform::setPosition(const glm::vec3& world) {
  const GameObject* parent = owner_->parent();
  localPosition =
      parent ? glm::vec3(parent->transform().worldToLocal() * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
  const GameObject* parent = owner_->parent();
  return parent ? parent->transform().rotation() * localRotation : localRotation;
}

void Transform::setRotation(const glm::quat& world) {
  const GameObject* parent = owner_->parent();
  localRotation = parent ? glm::inverse(parent->transform().rotation()) * world : world;
}

glm::vec3 Transform::lossyScale() const {
  const GameObject* parent = owner_->parent();
  return parent ? parent->transform().lossyScale() * localScale : localScale;
}

void Transform::rotateLocal(const glm::vec3& eulerDegrees) {
  localRotation = glm::normalize(localRotation * glm::quat(glm::radians(eulerDegrees)));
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
  localPosition = glm::vec3(local[3]);
  glm::vec3 axes[3] = {glm::vec3(local[0]), glm::vec3(local[1]), glm::vec3(local[2])};
  glm::vec3 scale(glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2]));
  // A mirrored basis keeps its handedness in the scale, not in the rotation.
  if (glm::dot(glm::cross(axes[0], axes[1]), axes[2]) < 0.0f) scale.x = -scale.x;
  glm::mat3 basis(1.0f);
  for (int i = 0; i < 3; ++i) {
    if (scale[i] != 0.0f) basis[i] = axes[i] / scale[i];
  }
  localScale = scale;
  localRotation = glm::normalize(glm::quat_cast(basis));
}

}  // namespace habitaro
