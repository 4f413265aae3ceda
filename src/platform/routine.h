#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace habitaro {

class Component;
class RoutineScheduler;
struct RoutineState;

// A routine is a C++20 coroutine that waits across frames. It is lazy: nothing runs until it is
// started on a component (Component::startRoutine) or awaited by another routine; then it runs
// at once up to its first wait.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::exception_ptr failure;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }

  // `co_await child()` runs the child routine inside the awaiting one: it starts at once, and the
  // awaiting routine goes on when the child ends. Stopping the awaiting routine stops the child.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle release() { return std::exchange(handle_, {}); }
  Handle handle_;
};

struct Routine::ChildAwaiter {
  Routine child;
  bool await_ready() const noexcept { return !child.valid(); }
  bool await_suspend(Handle awaiting);
  void await_resume() const noexcept {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && {
  return ChildAwaiter{std::move(*this)};
}

// What a suspended routine is waiting for.
enum class RoutineWait : std::uint8_t { None, NextFrame, Time, EndOfFrame, Condition, Routine };

// Book-keeping of one started routine. Shared between the owning component (which keeps it
// alive), the scheduler's queues (weakly) and handles given out to callers (weakly).
struct RoutineState {
  Routine::Handle handle;
  RoutineScheduler* scheduler = nullptr;
  Component* owner = nullptr;
  std::size_t ownerSlot = 0;               // index in the owner's routine list, for O(1) removal
  std::shared_ptr<RoutineState> awaiting;  // the routine this one waits for
  std::vector<std::weak_ptr<RoutineState>> waiters;  // routines waiting for this one
  std::function<bool()> condition;
  std::string name;              // empty unless started under a name (Component::startRoutine)
  std::uint64_t waitSerial = 0;  // tells current timer entries from stale ones
  RoutineWait wait = RoutineWait::None;
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
};

// Weak handle to a started routine, for stopRoutine and for awaiting it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}

  // True while the routine has neither ended nor been stopped.
  bool running() const;
  explicit operator bool() const { return running(); }
  friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) {
    return !a.state_.owner_before(b.state_) && !b.state_.owner_before(a.state_);
  }

  // `co_await handle` waits until that routine ends or is stopped. Stopping the awaiting routine
  // stops the awaited one too.
  struct Awaiter {
    std::shared_ptr<RoutineState> target;
    bool await_ready() const noexcept { return !target || target->finished; }
    void await_suspend(Routine::Handle awaiting);
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return Awaiter{state_.lock()}; }

  std::shared_ptr<RoutineState> lock() const { return state_.lock(); }

 private:
  std::weak_ptr<RoutineState> state_;
};

// Awaitables.
struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
};
struct SecondsAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
};
struct EndOfFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
};
struct ConditionAwaiter {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle routine);
  void await_resume() const noexcept {}
};

// Resumes in the next frame, after that frame's updates. A wait begun during a frame (in an update,
// say) never ends in that same frame.
inline NextFrameAwaiter nextFrame() {
  return {};
}
// Resumes in the first later frame whose frame time is at least `s` seconds after now; with `s` of
// zero or less, in the next frame.
inline SecondsAwaiter seconds(double s) {
  return {s};
}
// Resumes at the end of this frame, after it was drawn.
inline EndOfFrameAwaiter endOfFrame() {
  return {};
}
// Resumes in the first frame in which `condition` holds (tested once a frame, after updates).
inline ConditionAwaiter waitUntil(std::function<bool()> condition) {
  return {std::move(condition)};
}

}  // namespace habitaro
