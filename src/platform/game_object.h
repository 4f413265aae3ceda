#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/transform.h"

namespace habitaro {

class RectTransform;
class Scene;

// A node of the scene: name, active flag, parent and ordered children, tag, layer (0-31),
// transform and components. Created, copied and destroyed through its Scene, which owns it.
class GameObject : public Entity {
 public:
  GameObject(Scene& scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject() override;

  Scene& scene() const { return *scene_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  bool activeSelf() const { return activeSelf_; }
  // Active when it and all its ancestors are active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void setLayer(int layer);
  // This object and, depth first, every descendant.
  void setLayerRecursively(int layer);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject& child(std::size_t index) const { return *children_.at(index); }
  // Moves the object under `parent` (null: a root of the scene) as its last child. With
  // `keepWorldPose` the local pose is changed so that the world pose stays the same.
  void setParent(GameObject* parent, bool keepWorldPose = true);
  std::size_t siblingIndex() const;
  void setSiblingIndex(std::size_t index);
  bool isDescendantOf(const GameObject& ancestor) const;

  // Counts the changes that a layout of this object's children depends on: a child added,
  // removed or moved among them, switched on or off, given or losing a component, or its scale or
  // rotation set. A layout that saw the same count sees the same children, and can skip its
  // work.
  std::uint64_t childrenVersion() const { return childrenVersion_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args);
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  // Searches this object, then its descendants depth first in child order.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  // Searches this object, then its ancestors.
  template <class T>
  T* getComponentInParent() const;
  std::size_t componentCount() const { return components_.size(); }
  Component& component(std::size_t index) const { return *components_.at(index); }

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  friend RectTransform* rectTransformOf(const GameObject& object);

  template <class T>
  static constexpr std::uint8_t phasesOf();
  void attachComponent(std::shared_ptr<Component> component, std::uint8_t phases);
  void collectActivationChange(bool nowActive, std::vector<GameObject*>& changed);
  // Destroyed, or its destruction has begun and its callbacks are running.
  bool ending() const { return destroying_ || isDestroyed(); }
  // This object changed as one of its parent's children (see childrenVersion).
  void reportToParent() {
    if (parent_) ++parent_->childrenVersion_;
  }

  Scene* scene_;
  std::string name_;
  std::string tag_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  GameObject* parent_ = nullptr;
  std::uint64_t childrenVersion_ = 0;
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  // The RectTransform rectTransformOf found on this object, kept for the walks over long lists
  // that ask again each frame; forgotten when that component goes.
  mutable Component* foundRect_ = nullptr;
  Transform transform_;
};

template <class T>
constexpr std::uint8_t GameObject::phasesOf() {
  std::uint8_t phases = 0;
  if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) {
    phases |= kPhaseUpdate;
  }
  if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) {
    phases |= kPhaseLateUpdate;
  }
  if constexpr (!std::is_same_v<decltype(&T::layout), void (Component::*)()>) {
    phases |= kPhaseLayout;
  }
  return phases;
}

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  auto component = std::make_shared<T>(std::forward<Args>(args)...);
  T& result = *component;
  if constexpr (std::is_copy_constructible_v<T>) {
    component->cloner_ = [](const Component& original) -> std::shared_ptr<Component> {
      return std::make_shared<T>(static_cast<const T&>(original));
    };
  }
  attachComponent(std::move(component), phasesOf<T>());
  return result;
}

template <class T>
T* GameObject::getComponent() const {
  for (const auto& component : components_) {
    if (component->isDestroyed()) continue;
    if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
  std::vector<T*> found;
  for (const auto& component : components_) {
    if (component->isDestroyed()) continue;
    if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
  }
  return found;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  // Depth first in child order with a stack of its own: a model's tree can be as deep as its
  // file says, far deeper than the call stack.
  std::vector<const GameObject*> pending{this};
  while (!pending.empty()) {
    const GameObject* object = pending.back();
    pending.pop_back();
    if (!includeInactive && !object->activeInHierarchy_) continue;
    if (auto* found = object->getComponent<T>()) return found;
    for (auto it = object->children_.rbegin(); it != object->children_.rend(); ++it)
      pending.push_back(it->get());
  }
  return nullptr;
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const GameObject* object = this; object; object = object->parent_) {
    if (auto* found = object->getComponent<T>()) return found;
  }
  return nullptr;
}

}  // namespace habitaro
