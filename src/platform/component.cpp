#include "platform/component.h"

#include "platform/game_object.h"
#include "platform/scene.h"

namespace habitaro {

Component::Component(const Component& other)
    : Entity(other), cloner_(other.cloner_), phases_(other.phases_), enabled_(other.enabled_) {}

Component::~Component() = default;

Scene& Component::scene() const {
  return owner_->scene();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!owner_ || isDestroyed() || owner_->scene().building() || !owner_->activeInHierarchy()) {
    return;
  }
  if (enabled) {
    owner_->scene().enable(*this);
  } else {
    owner_->scene().disable(*this);
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy() && !isDestroyed();
}

RoutineHandle Component::startRoutine(Routine routine) {
  if (!routine.valid()) return {};  // empty (moved from): nothing to run
  // A component on its way out could not stop the routine any more: refuse it as well.
  if (!owner_ || ending() || owner_->ending() || !owner_->activeInHierarchy()) {
    if (owner_) {
      owner_->scene().log().warning("Routine not started: object " + owner_->name() +
                                    " is inactive or destroyed");
    }
    return {};
  }
  return RoutineHandle(owner_->scene().routines().start(*this, std::move(routine)));
}

RoutineHandle Component::startRoutine(std::string name, Routine routine) {
  RoutineHandle handle = startRoutine(std::move(routine));
  // A routine that ended before its first wait is not running: it needs no name.
  if (auto state = handle.lock()) state->name = std::move(name);
  return handle;
}

RoutineHandle Component::routineNamed(std::string_view name) const {
  for (const auto& state : routines_) {
    if (state->name == name && !state->finished && !state->stopRequested)
      return RoutineHandle(state);
  }
  return {};
}

void Component::stopRoutine(const RoutineHandle& handle) {
  auto state = handle.lock();
  if (state && state->owner == this) owner_->scene().routines().stop(*state);
}

void Component::stopAllRoutines() {
  while (!routines_.empty()) {
    auto state = routines_.back();
    owner_->scene().routines().stop(*state);
  }
}

}  // namespace habitaro
