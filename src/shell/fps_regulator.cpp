#include "shell/fps_regulator.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

#include "platform/clock.h"
#include "platform/scene.h"
#include "platform/window/frame_pacing.h"

namespace habitaro {
namespace {

class ThreadPacerWait final : public PacerWait {
 public:
  void sleepMilliseconds(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  void spinTurn() override { cpuRelax(); }
};

class SteppedPacerWait final : public PacerWait {
 public:
  // What one turn of the spin costs on the stepped clock: small beside a frame, large enough
  // that a spin ends after a few hundred turns at most.
  static constexpr double kSpinTurnSeconds = 1e-4;

  explicit SteppedPacerWait(SteppedClock& clock) : clock_(&clock) {}
  void sleepMilliseconds(int milliseconds) override {
    clock_->advanceRealTime(milliseconds / 1000.0);
  }
  void spinTurn() override { clock_->advanceRealTime(kSpinTurnSeconds); }

 private:
  SteppedClock* clock_;
};

}  // namespace

std::shared_ptr<PacerWait> pacerWaitFor(Clock& clock) {
  if (auto* stepped = dynamic_cast<SteppedClock*>(&clock)) {
    return std::make_shared<SteppedPacerWait>(*stepped);
  }
  return std::make_shared<ThreadPacerWait>();
}

void FPS_Regulator::awake() {
  Screen& screen = scene().screen();
  screen.vSyncCount = 0;
  screen.targetFrameRate = MaxRate;
  currentFrameTime = scene().clock().realTime();
  if (!wait) wait = pacerWaitFor(scene().clock());
  startRoutine(kPacerRoutine, WaitForNextFrame());
}

Routine FPS_Regulator::WaitForNextFrame() {
  const Clock& clock = scene().clock();
  for (;;) {
    co_await endOfFrame();
    if (!(TargetFrameRate > 0.0f) || !std::isfinite(TargetFrameRate)) {
      // No rate to pace to: frames run free, and a rate set later starts its schedule from
      // here instead of from a past it would have to catch up with.
      currentFrameTime = clock.realTime();
      continue;
    }
    currentFrameTime += 1.0 / TargetFrameRate;
    const double now = clock.realTime();
    const double slack = currentFrameTime - now - SpinMargin;
    if (slack > 0.0) {
      // Truncated to whole milliseconds; a rate so low that a frame outlasts an int of them
      // sleeps the longest an int says and spins the rest.
      wait->sleepMilliseconds(static_cast<int>(std::min(slack * 1000.0, double{INT_MAX})));
    }
    if (now < currentFrameTime) {
      while (clock.realTime() < currentFrameTime)
        wait->spinTurn();
    }
  }
}

}  // namespace habitaro
