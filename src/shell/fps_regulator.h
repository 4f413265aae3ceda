#pragma once

#include <memory>

#include "platform/component.h"

namespace habitaro {

class Clock;

// How the frame pacer blocks the main thread.
class PacerWait {
 public:
  virtual ~PacerWait() = default;
  virtual void sleepMilliseconds(int milliseconds) = 0;
  // One turn of the busy-wait on the scene's clock.
  virtual void spinTurn() = 0;
};

// The thread really sleeps and spins, unless `clock` is stepped by hand (scenarios, tests): then
// sleeping and spinning move that clock's real time on instead, so a paced scripted run never
// blocks and never spins for ever on a clock that only moves with the frames.
std::shared_ptr<PacerWait> pacerWaitFor(Clock& clock);

// Paces the frames to TargetFrameRate at the end of every frame, after it was drawn: it sleeps
// until SpinMargin before the frame's scheduled end and spins the rest. The schedule is absolute:
// currentFrameTime advances by exactly one period per frame and is never set back, so after a
// late frame the next frames run without any wait until the schedule is ahead of real time again.
//
// At creation it turns vertical sync off and raises the engine's target frame rate to MaxRate, so
// the engine's own limit stays out of the way (a later SetFrameRate of the shell sets its own
// target, which then stays; the pacer still limits the frames to TargetFrameRate).
class FPS_Regulator : public Component {
 public:
  static constexpr const char* kPacerRoutine = "WaitForNextFrame";

  int MaxRate = 9999;
  float TargetFrameRate = 60.0f;  // frames per second
  // The scheduled end of the current frame, in seconds of real time since start-up. A double: a
  // float's step is already 61 microseconds after 9 minutes and 2 ms after 5 hours, which would
  // bend the period it is advanced by.
  double currentFrameTime = 0.0;
  // Sleeping stops this long before the frame's scheduled end, in seconds; the rest is spun. The
  // thread's sleep may overshoot by up to a millisecond or two on a busy desktop, so a margin
  // above that keeps the deadline; a smaller one spends less of the core spinning.
  double SpinMargin = 0.01;
  // Null until creation, when pacerWaitFor(the scene's clock) fills it; a test may set its own.
  std::shared_ptr<PacerWait> wait;

  void awake() override;

 private:
  Routine WaitForNextFrame();
};

}  // namespace habitaro
