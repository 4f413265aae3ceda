#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"

namespace habitaro {

// A widget's event (a click, a changed value) with two kinds of listeners:
//
// - plain: any callable. A copy of the widget keeps it as it is, since a callable cannot be
//   re-pointed; a lambda capturing a template's component keeps calling that component.
// - persistent: a component and one of its methods. The component is held through a weak handle,
//   so a listener whose component was destroyed is skipped, and when the widget is copied by
//   Scene::instantiate the owner's remapRefs passes the remap on, so a copied template calls the
//   copy's own component. This is the form to use for templates.
//
// invoke() runs over a snapshot of the listeners taken when it starts: a listener may add or
// remove listeners, or destroy the widget that owns the event, and the invocation goes on with the
// listeners that were registered when it began. Listeners run in the order they were added.
template <class... Args>
class UiEvent {
 public:
  using Callback = std::function<void(Args...)>;

  void addListener(Callback callback) {
    if (!callback) return;
    Listener listener;
    listener.plain = std::move(callback);
    append(std::move(listener));
  }

  template <class C>
  void addListener(C& target, void (C::*method)(Args...)) {
    static_assert(std::is_base_of_v<Component, C>, "persistent listeners target components");
    Listener listener;
    listener.persistent = true;
    listener.target.reset(&target);
    listener.call = [method](Component& component, Args... args) {
      (static_cast<C&>(component).*method)(args...);
    };
    append(std::move(listener));
  }

  void invoke(Args... args) {
    // Holding the list keeps it alive even when a listener destroys this event's owner.
    const std::shared_ptr<const List> snapshot = listeners_;
    if (!snapshot) return;
    for (const Listener& listener : *snapshot) {
      if (!listener.persistent) {
        listener.plain(args...);
      } else if (Component* target = listener.target.get()) {
        listener.call(*target, args...);
      }
    }
  }

  void removeAllListeners() { listeners_.reset(); }
  std::size_t listenerCount() const { return listeners_ ? listeners_->size() : 0; }

  // Points persistent listeners whose component was part of a copied tree at the copy.
  void remapRefs(const EntityRemap& remap) {
    if (!listeners_) return;
    auto next = std::make_shared<List>(*listeners_);
    for (Listener& listener : *next) {
      if (listener.persistent) listener.target.remap(remap);
    }
    listeners_ = std::move(next);
  }

 private:
  struct Listener {
    bool persistent = false;
    Callback plain;
    Ref<Component> target;
    std::function<void(Component&, Args...)> call;
  };
  using List = std::vector<Listener>;

  // The list is never changed in place: copies of the event and running invocations may share it.
  void append(Listener listener) {
    auto next = listeners_ ? std::make_shared<List>(*listeners_) : std::make_shared<List>();
    next->push_back(std::move(listener));
    listeners_ = std::move(next);
  }

  std::shared_ptr<const List> listeners_;
};

}  // namespace habitaro
