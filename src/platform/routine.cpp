/*
 * Connects co_await to the scheduler: each await_suspend reaches the routine's RoutineState
 * through its promise and queues the wait there. That pointer is set when a routine is started, so
 * these awaitables need a started routine.
 */
#include "platform/routine.h"

#include "platform/routine_scheduler.h"

namespace habitaro {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

// Frees only a frame that was not handed over, since release() leaves the handle empty for started
// routines.
Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// False means that the child has already ended, so the parent goes on at once without suspending.
bool Routine::ChildAwaiter::await_suspend(Handle awaiting) {
  RoutineState& parent = *awaiting.promise().state;
  return parent.scheduler->startChild(parent, std::move(child));
}

bool RoutineHandle::running() const {
  auto state = state_.lock();
  return state && !state->finished;
}

void RoutineHandle::Awaiter::await_suspend(Routine::Handle awaiting) {
  RoutineState& waiter = *awaiting.promise().state;
  waiter.scheduler->waitFor(waiter, target);
}

void NextFrameAwaiter::await_suspend(Routine::Handle routine) const {
  RoutineState& state = *routine.promise().state;
  state.scheduler->waitNextFrame(state);
}

void SecondsAwaiter::await_suspend(Routine::Handle routine) const {
  RoutineState& state = *routine.promise().state;
  state.scheduler->waitSeconds(state, seconds);
}

void EndOfFrameAwaiter::await_suspend(Routine::Handle routine) const {
  RoutineState& state = *routine.promise().state;
  state.scheduler->waitEndOfFrame(state);
}

void ConditionAwaiter::await_suspend(Routine::Handle routine) {
  RoutineState& state = *routine.promise().state;
  state.scheduler->waitCondition(state, std::move(condition));
}

}  // namespace habitaro
