#pragma once

#include <memory>
#include <optional>

#include "platform/screen.h"

namespace habitaro {

// How long one frame should last when the display does not pace the frames itself, in seconds;
// nullopt when it does. vSyncCount above 0 asks the display to pace (the target frame rate is then
// ignored); when the display cannot (`displayPaces` false) or vSyncCount is 0, the target frame
// rate holds, and the default (-1) is the refresh rate, so an idle window never spins a core.
std::optional<double> framePeriod(const Screen& screen, bool displayPaces);

// The shortest a frame may be when the display paces the frames. A swap that says it waits for
// the display may not (an offscreen surface, a hidden window, a driver set not to wait); this
// floor, the display's rate plus a quarter, then keeps the loop from spinning a core, while frames
// that a swap does pace come too far apart ever to meet it.
double swapFloorPeriod(const Screen& screen);

// One turn of a busy-wait: tells the processor that the thread is spinning, which spares the
// other hardware thread of its core and power.
void cpuRelax();

// A monotonic clock in seconds and the two ways a frame wait blocks the thread on it.
class WaitTimer {
 public:
  virtual ~WaitTimer() = default;
  virtual double now() const = 0;
  // Returns at `time` or later; a signal does not end the sleep early.
  virtual void sleepUntil(double time) = 0;
  // One turn of a busy-wait.
  virtual void spinTurn() = 0;
};

// CLOCK_MONOTONIC, slept on with clock_nanosleep(TIMER_ABSTIME): the wake-up is set on the
// clock itself, so time lost before the call (a preemption) is not slept again.
class MonotonicWaitTimer final : public WaitTimer {
 public:
  double now() const override;
  void sleepUntil(double time) override;
  void spinTurn() override { cpuRelax(); }
};

// What one frame wait did, in seconds of wall time.
struct FrameWaitResult {
  double slept = 0.0;
  double spun = 0.0;
  bool rebased = false;  // the frame was a whole period late: the schedule starts again from now
};

// Keeps the window's frames on an absolute schedule of one period each, without burning a core:
// it sleeps precisely to kSpinWindow before the frame is due and spins only the rest, so it spins
// at most that long a frame (plus one turn of the spin).
//
// The schedule advances by exactly one period per frame, so work that varies from frame to frame
// does not shift the frames after it. A frame that ends late, but less than a whole period late,
// shortens (or skips) only its own wait: the next one is due on the old schedule again. A frame
// that ends a whole period or more late does not make the frames after it hurry to catch up (a
// burst of frames with no wait): the schedule starts again from the moment it ended. When the
// period changes, or the display paced the frames in between, the schedule starts again from the
// end of the last wait.
class FrameWait {
 public:
  static constexpr double kSpinWindow = 0.001;

  explicit FrameWait(std::unique_ptr<WaitTimer> timer = std::make_unique<MonotonicWaitTimer>());

  // How exactly a wait ends: on the deadline (a shown frame's successor starts on time), or
  // anywhere from it to a timer slack later, sleeping only (after a frame that showed nothing
  // new, where the spin would cost a share of a core for no visible gain).
  enum class Precision { Spin, SleepOnly };

  // Called once a frame, after it was shown: waits until the next frame is due; `period` is
  // framePeriod's answer (none: the display paces, nothing to wait for).
  FrameWaitResult wait(std::optional<double> period, Precision precision = Precision::Spin);
  // When the frame that follows the last wait was due to start, on the timer's clock.
  double lastDeadline() const { return deadline_; }

 private:
  std::unique_ptr<WaitTimer> timer_;
  std::optional<double> period_;  // none: no schedule running
  double deadline_ = 0.0;
  double lastEnd_ = 0.0;  // when the last wait returned
};

}  // namespace habitaro
