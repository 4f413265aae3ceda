#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/routine.h"
#include "platform/routine_timed_queue.h"

namespace habitaro {

class Log;

// Runs routines on the main thread. Waits are kept in queues by kind, so a frame's cost grows
// with the routines that are due, never with the ones still waiting: timed waits sit in a
// min-heap (RoutineTimedQueue), next-frame and end-of-frame waits in lists swapped each frame.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(Log& log) : log_(&log) {}
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler() = default;

  // Runs `routine` at once up to its first wait. Returns its state, already finished when the
  // routine ended without waiting.
  std::shared_ptr<RoutineState> start(Component& owner, Routine routine);
  // Stops a routine and every routine it is waiting for. A routine that is running right now
  // (it stopped itself) is ended when it next waits. Routines waiting for it resume next frame.
  void stop(RoutineState& state);

  // Called by the scene at the start of each frame with that frame's time in seconds. It also
  // closes the waits begun so far: those end in this frame, while a next-frame or timed wait begun
  // from here on (in an update, say) belongs to a later frame.
  void setFrameTime(double frameTime);
  double frameTime() const { return frameTime_; }

  // Resumes the routines waiting for the next frame, for a time now reached, or for a
  // condition that now holds.
  void resumeFrameWaits();
  void resumeEndOfFrame();

  std::size_t timedWaitCount() const { return timed_.size(); }

  // Used by the awaitables.
  void waitNextFrame(RoutineState& state);
  void waitSeconds(RoutineState& state, double seconds);
  void waitEndOfFrame(RoutineState& state);
  void waitCondition(RoutineState& state, std::function<bool()> condition);
  // Starts `child` as a routine awaited by `parent`; false when it ended without waiting.
  bool startChild(RoutineState& parent, Routine child);
  void waitFor(RoutineState& waiter, const std::shared_ptr<RoutineState>& target);

 private:
  // The owner's strong reference to `state`, or null once no component owns it.
  static std::shared_ptr<RoutineState> sharedState(const RoutineState& state);
  void resume(RoutineState& state);
  void complete(RoutineState& state);
  void releaseFromOwner(RoutineState& state);
  void beginWait(RoutineState& state, RoutineWait wait);
  bool isCurrentWait(const RoutineState& state, RoutineWait wait, std::uint64_t serial) const;

  Log* log_;
  double frameTime_ = 0.0;
  std::uint64_t timedOrder_ = 0;
  std::uint64_t timedOrderLimit_ = 0;  // timed waits begun before this frame have a lower order
  struct QueuedWait {
    std::weak_ptr<RoutineState> state;
    std::uint64_t waitSerial;
  };
  std::vector<QueuedWait> nextFrame_;     // begun during this frame
  std::vector<QueuedWait> nextFrameDue_;  // begun before this frame: resumed in it
  std::vector<QueuedWait> endOfFrame_;
  std::vector<QueuedWait> conditions_;
  RoutineTimedQueue timed_;
  std::vector<QueuedWait> swapBuffer_;
  std::vector<RoutineTimedQueue::Wait> notYetDue_;
};

}  // namespace habitaro
