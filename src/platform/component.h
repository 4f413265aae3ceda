#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ref.h"
#include "platform/routine.h"

namespace habitaro {

class GameObject;
class Scene;

// Which per-frame hooks a component class overrides; the scene only calls those.
enum ComponentPhase : std::uint8_t {
  kPhaseUpdate = 1 << 0,
  kPhaseLateUpdate = 1 << 1,
  kPhaseLayout = 1 << 2,
};

// Behaviour attached to a scene object. The lifecycle, in this order: awake once, when the
// object is first active in the hierarchy; onEnable each time it becomes active and enabled;
// start once before its first update; update each frame while active and enabled; lateUpdate
// after every update of the frame; onDisable; onDestroy. Within one phase components run in
// creation order.
//
// The hooks are public so that GameObject::addComponent can see at compile time which of them a
// class overrides.
class Component : public Entity {
 public:
  Component() = default;
  // A copy keeps the copied fields and the enabled flag; it starts its own lifecycle afresh.
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  // Runs right before the frame is drawn, after every late update (layouts settle here).
  virtual void layout() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // Called on a fresh copy made by Scene::instantiate: handles that pointed into the copied tree
  // must be pointed at the copy (`field.remap(remap)` for each handle field).
  virtual void remapRefs(const EntityRemap&) {}

  GameObject& gameObject() const { return *owner_; }
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Routines are owned by the component that starts them. They stop when its object becomes
  // inactive in the hierarchy or is destroyed, not when the component is merely disabled.
  RoutineHandle startRoutine(Routine routine);
  // The same, under a name by which routineNamed finds it while it runs.
  RoutineHandle startRoutine(std::string name, Routine routine);
  // The first routine of this component started under `name` that still runs; none otherwise.
  RoutineHandle routineNamed(std::string_view name) const;
  void stopRoutine(const RoutineHandle& handle);
  void stopAllRoutines();

 private:
  friend class GameObject;
  friend class Scene;
  friend class RoutineScheduler;
  friend struct WidgetTraits widgetTraits(const Component& component);

  using Cloner = std::shared_ptr<Component> (*)(const Component&);

  // Destroyed, or its onDisable / onDestroy are running on the way there.
  bool ending() const { return destroying_ || isDestroyed(); }

  // Started and enabled: the update phases call it. One flag, read first thing in a loop over
  // every component each frame (a destroyed component is disabled on its way out), so it comes
  // first, in the cache line of the object's start, which the call reads anyway.
  bool runsEachFrame_ = false;
  GameObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
  std::uint64_t creationIndex_ = 0;
  std::uint8_t phases_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableDelivered_ = false;  // onEnable ran and onDisable has not yet
  bool destroying_ = false;
  // What the UI's walks know of this component's class, once asked (see widgetTraits).
  mutable std::uint8_t widgetTraitBits_ = 0;
  std::vector<std::shared_ptr<RoutineState>> routines_;
};

}  // namespace habitaro
