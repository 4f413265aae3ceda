/*
 * Works out how long a frame should last and holds the thread until that time is up. framePeriod
 * turns the screen settings into a period, which FrameWait::wait adds to a running deadline; it
 * then blocks through a WaitTimer, first sleeping, then spinning if asked. Deadlines and clock
 * readings are absolute seconds on that same timer.
 */
#include "platform/window/frame_pacing.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace habitaro {

namespace {
constexpr int kFallbackRate = 60;
}  // namespace

std::optional<double> framePeriod(const Screen& screen, bool displayPaces) {
  if (screen.vSyncCount > 0 && displayPaces) return std::nullopt;
  int rate = screen.targetFrameRate;
  if (screen.vSyncCount > 0 || rate <= 0) {
    // At 60 Hz with a vSyncCount of 2 this gives 30 frames a second. The division is whole, so a
    // count above the refresh rate gives 0, which the return below raises to 1.
    rate = (screen.refreshRate > 0 ? screen.refreshRate : kFallbackRate) /
           (screen.vSyncCount > 1 ? screen.vSyncCount : 1);
  }
  return 1.0 / (rate > 0 ? rate : 1);
}

double swapFloorPeriod(const Screen& screen) {
  constexpr double kHeadroom = 1.25;
  const int refresh = screen.refreshRate > 0 ? screen.refreshRate : kFallbackRate;
  // At 60 Hz and a count of 1: 1 / 75, about 13.3 ms against a 16.7 ms refresh.
  return std::max(screen.vSyncCount, 1) / (refresh * kHeadroom);
}

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

double MonotonicWaitTimer::now() const {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

void MonotonicWaitTimer::sleepUntil(double time) {
  // Written as a negation so that NaN returns at once too.
  if (!(time > 0.0)) return;
  double whole = 0.0;
  const double fraction = std::modf(time, &whole);
  timespec wake{};
  wake.tv_sec = static_cast<time_t>(whole);
  wake.tv_nsec = static_cast<long>(fraction * 1e9);
  // clock_nanosleep rejects a nanosecond field of a full second or more.
  if (wake.tv_nsec >= 1'000'000'000L) wake.tv_nsec = 999'999'999L;
  // With an absolute wake-up, a sleep cut short by a signal simply starts again.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

FrameWait::FrameWait(std::unique_ptr<WaitTimer> timer)
    : timer_(std::move(timer)), lastEnd_(timer_->now()) {}

FrameWaitResult FrameWait::wait(std::optional<double> period, Precision precision) {
  FrameWaitResult result;
  const double end = timer_->now();
  if (!period || !(*period > 0.0)) {
    // Forgetting the period makes the next real one count as changed, so its schedule starts from
    // lastEnd_.
    period_.reset();
    deadline_ = end;
    lastEnd_ = end;
    return result;
  }
  if (period_ != period) {
    period_ = period;
    deadline_ = lastEnd_;
  }
  deadline_ += *period;
  // With a 10 ms period and a deadline now at 110, ending at 115 skips the wait and the next frame
  // is due at 120; ending at 125 is 15 late, so the deadline moves to 125.
  if (end - deadline_ >= *period) {
    deadline_ = end;
    result.rebased = true;
  }

  // Sleep to the spin window before the deadline (again, should a sleep end early), then spin.
  const double wake = precision == Precision::Spin ? deadline_ - kSpinWindow : deadline_;
  double now = end;
  while (now < wake) {
    timer_->sleepUntil(wake);
    now = timer_->now();
  }
  result.slept = now - end;
  const double spinStart = now;
  while (now < deadline_) {
    timer_->spinTurn();
    now = timer_->now();
  }
  result.spun = now - spinStart;
  lastEnd_ = now;
  return result;
}

}  // namespace habitaro
