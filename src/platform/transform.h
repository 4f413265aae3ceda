#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace habitaro {

class GameObject;

// Position, rotation and scale of an object relative to its parent. World values are derived by
// walking up the parents; they are computed on demand, never cached, so they cannot go stale.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorld() const;
  glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }

  glm::vec3 position() const;
  void setPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void setRotation(const glm::quat& world);
  // Scale as seen in the world; exact only without skew (non-uniform scale under rotation).
  glm::vec3 lossyScale() const;

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  // Rotates about the object's own axes by Euler angles in degrees.
  void rotateLocal(const glm::vec3& eulerDegrees);
  glm::vec3 transformPoint(const glm::vec3& local) const;
  glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

  // Sets the local values so that the world pose equals the given matrix under the current parent.
  void setWorldMatrix(const glm::mat4& world);

  GameObject& gameObject() const { return *owner_; }

 private:
  friend class GameObject;
  GameObject* owner_;
};

}  // namespace habitaro
