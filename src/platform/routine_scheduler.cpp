#include "platform/routine_scheduler.h"

#include <string>

#include "platform/component.h"
#include "platform/log.h"

namespace habitaro {

std::shared_ptr<RoutineState> RoutineScheduler::sharedState(const RoutineState& state) {
  return state.owner ? state.owner->routines_[state.ownerSlot] : nullptr;
}

std::shared_ptr<RoutineState> RoutineScheduler::start(Component& owner, Routine routine) {
  auto state = std::make_shared<RoutineState>();
  state->handle = routine.release();
  state->scheduler = this;
  state->owner = &owner;
  state->handle.promise().state = state.get();
  state->ownerSlot = owner.routines_.size();
  owner.routines_.push_back(state);
  resume(*state);
  return state;
}

bool RoutineScheduler::startChild(RoutineState& parent, Routine child) {
  if (parent.stopRequested || parent.owner == nullptr) return true;  // ended after this wait
  auto state = start(*parent.owner, std::move(child));
  if (state->finished) return false;
  waitFor(parent, state);
  return true;
}

void RoutineScheduler::waitFor(RoutineState& waiter, const std::shared_ptr<RoutineState>& target) {
  beginWait(waiter, RoutineWait::Routine);
  if (waiter.stopRequested) return;
  waiter.awaiting = target;
  // The caller (the owner of `waiter`) holds a strong reference; a weak one here is enough.
  for (const auto& existing : target->waiters) {
    if (existing.lock().get() == &waiter) return;
  }
  auto self = sharedState(waiter);
  target->waiters.push_back(self);
}

void RoutineScheduler::beginWait(RoutineState& state, RoutineWait wait) {
  state.wait = wait;
  ++state.waitSerial;
}

bool RoutineScheduler::isCurrentWait(const RoutineState& state, RoutineWait wait,
                                     std::uint64_t serial) const {
  return !state.finished && state.wait == wait && state.waitSerial == serial;
}

void RoutineScheduler::waitNextFrame(RoutineState& state) {
  beginWait(state, RoutineWait::NextFrame);
  if (state.stopRequested) return;
  nextFrame_.push_back({sharedState(state), state.waitSerial});
}

void RoutineScheduler::waitSeconds(RoutineState& state, double seconds) {
  beginWait(state, RoutineWait::Time);
  if (state.stopRequested) return;
  timed_.push({frameTime_ + seconds, timedOrder_++, sharedState(state), state.waitSerial});
}

void RoutineScheduler::waitEndOfFrame(RoutineState& state) {
  beginWait(state, RoutineWait::EndOfFrame);
  if (state.stopRequested) return;
  endOfFrame_.push_back({sharedState(state), state.waitSerial});
}

void RoutineScheduler::waitCondition(RoutineState& state, std::function<bool()> condition) {
  beginWait(state, RoutineWait::Condition);
  if (state.stopRequested) return;
  state.condition = std::move(condition);
  conditions_.push_back({sharedState(state), state.waitSerial});
}

void RoutineScheduler::setFrameTime(double frameTime) {
  frameTime_ = frameTime;
  timedOrderLimit_ = timedOrder_;
  if (nextFrameDue_.empty()) {
    nextFrameDue_.swap(nextFrame_);
  } else {
    nextFrameDue_.insert(nextFrameDue_.end(), nextFrame_.begin(), nextFrame_.end());
    nextFrame_.clear();
  }
}

void RoutineScheduler::resumeFrameWaits() {
  // Only waits begun before this frame end in it; the ones queued while this runs, or earlier in
  // the frame, belong to the next.
  swapBuffer_.clear();
  swapBuffer_.swap(nextFrameDue_);
  for (const auto& queued : swapBuffer_) {
    auto state = queued.state.lock();
    if (state && isCurrentWait(*state, RoutineWait::NextFrame, queued.waitSerial)) resume(*state);
  }

  // A wait begun during this frame may already be due (seconds(0)); it is set aside rather than
  // left on top of the heap, where it would hold back older waits that are due behind it.
  while (!timed_.empty() && timed_.soonestDue() <= frameTime_) {
    RoutineTimedQueue::Wait entry = timed_.pop();
    if (entry.order >= timedOrderLimit_) {
      notYetDue_.push_back(std::move(entry));
      continue;
    }
    auto state = entry.state.lock();
    if (state && isCurrentWait(*state, RoutineWait::Time, entry.waitSerial)) resume(*state);
  }
  for (auto& entry : notYetDue_)
    timed_.push(std::move(entry));
  notYetDue_.clear();

  std::vector<QueuedWait> conditions;
  conditions.swap(conditions_);
  for (auto& queued : conditions) {
    auto state = queued.state.lock();
    if (!state || !isCurrentWait(*state, RoutineWait::Condition, queued.waitSerial)) continue;
    if (state->condition()) {
      state->condition = nullptr;
      resume(*state);
    } else {
      conditions_.push_back(std::move(queued));
    }
  }
}

void RoutineScheduler::resumeEndOfFrame() {
  std::vector<QueuedWait> due;
  due.swap(endOfFrame_);
  for (const auto& queued : due) {
    auto state = queued.state.lock();
    if (state && isCurrentWait(*state, RoutineWait::EndOfFrame, queued.waitSerial)) resume(*state);
  }
}

void RoutineScheduler::resume(RoutineState& state) {
  if (state.finished || state.running) return;
  // Keep the state alive through the resume even if the owner lets go of it meanwhile.
  auto keep = sharedState(state);
  state.wait = RoutineWait::None;
  state.awaiting.reset();
  state.running = true;
  state.handle.resume();
  state.running = false;
  if (state.stopRequested) {
    if (state.handle) {
      state.handle.destroy();
      state.handle = {};
    }
    return;
  }
  if (state.handle.done()) complete(state);
}

void RoutineScheduler::complete(RoutineState& state) {
  if (auto failure = state.handle.promise().failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      log_->error(std::string("routine failed: ") + error.what());
    } catch (...) {
      log_->error("routine failed with an unknown exception");
    }
  }
  state.handle.destroy();
  state.handle = {};
  state.finished = true;
  auto waiters = std::move(state.waiters);
  auto keep = sharedState(state);
  releaseFromOwner(state);
  for (const auto& weak : waiters) {
    auto waiter = weak.lock();
    // A waiter is listed once however often it waits, so no serial is kept with it: it is due
    // when it still waits for a routine and that routine is this one.
    if (waiter && !waiter->finished && waiter->wait == RoutineWait::Routine &&
        waiter->awaiting.get() == &state) {
      resume(*waiter);
    }
  }
}

void RoutineScheduler::stop(RoutineState& state) {
  if (state.finished) return;
  auto keep = sharedState(state);
  state.finished = true;
  state.stopRequested = true;
  if (auto child = std::move(state.awaiting)) stop(*child);
  if (!state.running && state.handle) {
    state.handle.destroy();
    state.handle = {};
  }
  auto waiters = std::move(state.waiters);
  releaseFromOwner(state);
  // Routines that waited for this one go on, as after an ordinary end, but in the next frame so
  // that stopping never runs foreign code inside the caller.
  for (const auto& weak : waiters) {
    auto waiter = weak.lock();
    if (!waiter || waiter->finished || waiter->awaiting.get() != &state) continue;
    waiter->awaiting.reset();
    waitNextFrame(*waiter);
  }
}

void RoutineScheduler::releaseFromOwner(RoutineState& state) {
  Component* owner = state.owner;
  if (!owner) return;
  auto& list = owner->routines_;
  const std::size_t slot = state.ownerSlot;
  if (slot + 1 != list.size()) {
    list[slot] = std::move(list.back());
    list[slot]->ownerSlot = slot;
  }
  list.pop_back();
  state.owner = nullptr;
}

}  // namespace habitaro
