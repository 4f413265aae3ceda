#include "platform/game_object.h"

#include <algorithm>

#include "platform/scene.h"

namespace habitaro {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  // Children are released here one at a time instead of by the vector's own destructor, which
  // would run this destructor again for every level of the tree: a deep model would overflow the
  // call stack. A child still held elsewhere (a walk's copy of a child list) goes when that holder
  // lets go, through this same path.
  std::vector<std::shared_ptr<GameObject>> released = std::move(children_);
  while (!released.empty()) {
    std::shared_ptr<GameObject> last = std::move(released.back());
    released.pop_back();
    if (last.use_count() == 1) {
      for (auto& child : last->children_)
        released.push_back(std::move(child));
      last->children_.clear();
    }
  }
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active || ending()) return;
  activeSelf_ = active;
  reportToParent();
  const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
  const bool nowActive = active && parentActive;
  if (nowActive == activeInHierarchy_) return;
  std::vector<GameObject*> changed;
  collectActivationChange(nowActive, changed);
  if (!scene_->building()) scene_->deliverActivation(changed, nowActive);
}

void GameObject::collectActivationChange(bool nowActive, std::vector<GameObject*>& changed) {
  // Depth first in child order (the order the callbacks are delivered in), without recursion:
  // trees can be deeper than the call stack.
  std::vector<GameObject*> pending{this};
  while (!pending.empty()) {
    GameObject* object = pending.back();
    pending.pop_back();
    object->activeInHierarchy_ = nowActive;
    changed.push_back(object);
    for (auto it = object->children_.rbegin(); it != object->children_.rend(); ++it) {
      if ((*it)->activeSelf_) pending.push_back(it->get());
    }
  }
}

void GameObject::setLayer(int layer) {
  layer_ = std::clamp(layer, 0, LayerNames::kCount - 1);
}

void GameObject::setLayerRecursively(int layer) {
  std::vector<GameObject*> pending{this};
  while (!pending.empty()) {
    GameObject* object = pending.back();
    pending.pop_back();
    object->setLayer(layer);
    for (auto it = object->children_.rbegin(); it != object->children_.rend(); ++it)
      pending.push_back(it->get());
  }
}

bool GameObject::isDescendantOf(const GameObject& ancestor) const {
  for (const GameObject* object = parent_; object; object = object->parent_) {
    if (object == &ancestor) return true;
  }
  return false;
}

void GameObject::setParent(GameObject* parent, bool keepWorldPose) {
  if (parent == parent_ || ending()) return;
  if (parent && (parent == this || parent->isDescendantOf(*this))) {
    scene_->log().error("setParent refused: " + name_ + " cannot become a child of itself");
    return;
  }
  if (parent && parent->ending()) {
    // It would be dropped with the parent without ever being destroyed itself.
    scene_->log().error("setParent refused: " + parent->name_ + " is being destroyed");
    return;
  }
  const glm::mat4 world = transform_.localToWorld();
  auto& oldSiblings = scene_->siblingsOf(*this);
  auto found = std::find_if(oldSiblings.begin(), oldSiblings.end(),
                            [&](const auto& sibling) { return sibling.get() == this; });
  std::shared_ptr<GameObject> self = std::move(*found);
  oldSiblings.erase(found);
  reportToParent();
  parent_ = parent;
  reportToParent();
  transform_.markWorldStale();
  scene_->siblingsOf(*this).push_back(std::move(self));
  if (keepWorldPose) transform_.setWorldMatrix(world);

  const bool nowActive = activeSelf_ && (parent_ ? parent_->activeInHierarchy_ : true);
  if (nowActive != activeInHierarchy_) {
    std::vector<GameObject*> changed;
    collectActivationChange(nowActive, changed);
    if (!scene_->building()) scene_->deliverActivation(changed, nowActive);
  }
}

std::size_t GameObject::siblingIndex() const {
  const auto& siblings = scene_->siblingsOf(const_cast<GameObject&>(*this));
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return i;
  }
  return 0;
}

void GameObject::setSiblingIndex(std::size_t index) {
  auto& siblings = scene_->siblingsOf(*this);
  const std::size_t current = siblingIndex();
  index = std::min(index, siblings.size() - 1);
  if (index == current) return;
  auto self = std::move(siblings[current]);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(current));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
  reportToParent();
}

void GameObject::attachComponent(std::shared_ptr<Component> component, std::uint8_t phases) {
  Component& attached = *component;
  attached.owner_ = this;
  attached.phases_ = phases;
  components_.push_back(std::move(component));
  reportToParent();
  if (ending()) {
    // Added to an object that is going away: it goes with it, without ever running, and stays
    // out of the frame lists that would outlive the object's memory.
    attached.destroying_ = true;
    attached.endLife();
    return;
  }
  scene_->registerComponent(attached);
  if (!scene_->building() && activeInHierarchy_) {
    scene_->wake(attached);
    scene_->enable(attached);
  }
}

}  // namespace habitaro
