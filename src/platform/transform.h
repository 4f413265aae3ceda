#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace habitaro {

class GameObject;

// Position, rotation and scale of an object relative to its parent. World values are cached:
// they are derived from the parent's cached values the first time they are asked for after a
// change. Changing a local value or the parent marks the object and every descendant stale;
// a stale object's descendants are always stale too, so marking stops at the first one that
// already is, and a frame that moves nothing recomputes nothing.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  const glm::vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const glm::vec3& position);
  const glm::quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const glm::quat& rotation);
  const glm::vec3& localScale() const { return localScale_; }
  void setLocalScale(const glm::vec3& scale);

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorld() const { return world().matrix; }
  glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }

  glm::vec3 position() const { return glm::vec3(localToWorld()[3]); }
  void setPosition(const glm::vec3& world);
  glm::quat rotation() const { return world().rotation; }
  void setRotation(const glm::quat& world);
  // Scale as seen in the world; exact only without skew (non-uniform scale under rotation).
  glm::vec3 lossyScale() const { return world().lossyScale; }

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

  struct World {
    glm::mat4 matrix{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 lossyScale{1.0f};
  };

  const World& world() const;
  // Recomputes the world values from the parent's, which must be current.
  void refreshWorld() const;
  // Marks this object's world values and those of its descendants stale; GameObject calls it
  // when the parent changes.
  void markWorldStale();

  GameObject* owner_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  mutable World world_;
  mutable bool worldStale_ = true;
};

}  // namespace habitaro
