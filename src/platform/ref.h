#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <unordered_map>

namespace habitaro {

// Base of everything a scene owns (objects and components). It carries a life token: weak
// handles watch the token, so they turn null the moment the entity is destroyed, even while its
// memory is still kept until the end of the frame.
class Entity {
 public:
  Entity() = default;
  // A copy is a new entity with a life of its own.
  Entity(const Entity&) : token_(std::make_shared<char>(0)) {}
  Entity& operator=(const Entity&) { return *this; }
  virtual ~Entity() = default;

  bool isDestroyed() const { return token_ == nullptr; }

 protected:
  void endLife() { token_.reset(); }

 private:
  template <class T>
  friend class Ref;
  std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

// Maps template entities to their copies while a copy is wired up.
using EntityRemap = std::unordered_map<const Entity*, Entity*>;

// Weak handle to an object or component. Compares equal to null once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  Ref(T& target) { reset(&target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    reset(other.get());
  }

  T* get() const { return token_.expired() ? nullptr : target_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  void reset(T* target = nullptr) {
    target_ = target;
    if (target) {
      token_ = static_cast<const Entity*>(target)->token_;
    } else {
      token_.reset();
    }
  }

  // Points the handle at the copy of its target when the target was part of the copied tree.
  void remap(const EntityRemap& remap) {
    T* target = get();
    if (!target) return;
    auto found = remap.find(static_cast<const Entity*>(target));
    if (found != remap.end()) reset(static_cast<T*>(found->second));
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* target_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace habitaro
