#include "platform/window/frame_pacing.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace habitaro {
namespace {

TEST(FramePacingTest, WaitsOnlyWhenTheDisplayDoesNotPace) {
  struct Case {
    int vSyncCount;
    int targetFrameRate;
    int refreshRate;
    bool displayPaces;
    std::optional<double> period;
  };
  const Case cases[] = {
      {1, -1, 60, true, std::nullopt},
      {1, 30, 60, true, std::nullopt},  // vertical sync overrides the target
      {0, 30, 60, true, 1.0 / 30},
      {0, -1, 144, true, 1.0 / 144},  // the default: the display's rate
      {1, 30, 120, false, 1.0 / 120},
      {2, -1, 120, false, 1.0 / 60},  // every second refresh
      {0, -1, 0, false, 1.0 / 60},    // the display's rate unknown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "vsync " << c.vSyncCount << " target " << c.targetFrameRate
                                      << " refresh " << c.refreshRate);
    Screen screen;
    screen.vSyncCount = c.vSyncCount;
    screen.targetFrameRate = c.targetFrameRate;
    screen.refreshRate = c.refreshRate;
    const std::optional<double> period = framePeriod(screen, c.displayPaces);
    ASSERT_EQ(period.has_value(), c.period.has_value());
    if (period) {
      EXPECT_DOUBLE_EQ(*period, *c.period);
    }
  }
}

TEST(FramePacingTest, ASwapThatDoesNotWaitIsHeldToAQuarterAboveTheDisplaysRate) {
  const struct {
    int vSyncCount;
    int refreshRate;
    double floor;
  } cases[] = {
      {1, 60, 1.0 / 75},
      {2, 120, 2.0 / 150},  // every second refresh
      {1, 0, 1.0 / 75},     // the display's rate unknown: 60
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "vsync " << c.vSyncCount << " refresh " << c.refreshRate);
    Screen screen;
    screen.vSyncCount = c.vSyncCount;
    screen.refreshRate = c.refreshRate;
    EXPECT_DOUBLE_EQ(swapFloorPeriod(screen), c.floor);
  }
}

// Time moves only when the wait sleeps or spins, or when the test says the frame worked.
class FakeTimer final : public WaitTimer {
 public:
  static constexpr double kTurn = 1e-5;

  double now() const override { return time; }
  void sleepUntil(double until) override {
    ++sleeps;
    double wake = until + oversleep;
    if (earlyWakes > 0) {
      --earlyWakes;
      wake = until - 0.003;  // a sleep cut short
    }
    time = std::max(time, wake);
  }
  void spinTurn() override { time += kTurn; }

  double time = 0.0;
  double oversleep = 0.0;
  int earlyWakes = 0;
  int sleeps = 0;
};

class FrameWaitTest : public ::testing::Test {
 protected:
  static constexpr double kPeriod = 1.0 / 60;
  static constexpr double kMs = 1e-3;

  FrameWaitTest() {
    auto owned = std::make_unique<FakeTimer>();
    timer = owned.get();
    wait.emplace(std::move(owned));
  }
  // A frame that works `seconds`, then waits for the next one.
  FrameWaitResult frame(double seconds, std::optional<double> period = kPeriod) {
    timer->time += seconds;
    return wait->wait(period);
  }

  FakeTimer* timer = nullptr;
  std::optional<FrameWait> wait;
};

TEST_F(FrameWaitTest, KeepsAnAbsoluteScheduleAndStartsAgainAfterAMissedFrame) {
  const struct {
    double work;
    double start;  // when the next frame starts
    bool rebased;
  } frames[] = {
      {5 * kMs, 1 * kPeriod, false},
      {9 * kMs, 2 * kPeriod, false},              // more work, the same schedule
      {20 * kMs, 2 * kPeriod + 20 * kMs, false},  // late by less than a period: no wait
      {5 * kMs, 4 * kPeriod, false},              // on the old schedule again
      {40 * kMs, 4 * kPeriod + 40 * kMs, true},   // a whole period late: from here on
      {5 * kMs, 5 * kPeriod + 40 * kMs, false},   // a full wait, not a catching-up burst
      {5 * kMs, 6 * kPeriod + 40 * kMs, false},
  };
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(::testing::Message() << "frame " << i);
    const FrameWaitResult result = frame(frames[i].work);
    EXPECT_NEAR(timer->time, frames[i].start, 2 * FakeTimer::kTurn);
    EXPECT_EQ(result.rebased, frames[i].rebased);
    EXPECT_LE(result.spun, FrameWait::kSpinWindow + FakeTimer::kTurn);
  }
}

TEST_F(FrameWaitTest, SpinsAtMostTheWindowHoweverTheSleepEnds) {
  const struct {
    const char* sleep;
    double oversleep;
    int earlyWakes;
    double spun;
    double start;  // after the deadline
  } cases[] = {
      {"on time", 0.0, 0, FrameWait::kSpinWindow, 0.0},
      {"0.3 ms late", 0.3 * kMs, 0, 0.7 * kMs, 0.0},
      {"past the deadline", 2 * kMs, 0, 0.0, 1 * kMs},
      {"cut short twice", 0.0, 2, FrameWait::kSpinWindow, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sleep);
    timer->oversleep = c.oversleep;
    timer->earlyWakes = c.earlyWakes;
    const double deadline = wait->lastDeadline() + kPeriod;  // the schedule holds
    const FrameWaitResult result = frame(0.0);
    EXPECT_NEAR(result.spun, c.spun, 2 * FakeTimer::kTurn);
    EXPECT_NEAR(timer->time - deadline, c.start, 2 * FakeTimer::kTurn);
  }
}

// After a frame that showed nothing new the wait only sleeps, to the deadline itself (again if a
// sleep ends early), and keeps the schedule.
TEST_F(FrameWaitTest, AWaitAfterAnUnshownFrameSleepsToTheDeadlineWithoutSpinning) {
  frame(5 * kMs);
  for (const int earlyWakes : {0, 1}) {
    SCOPED_TRACE(earlyWakes);
    timer->earlyWakes = earlyWakes;
    const double deadline = wait->lastDeadline() + kPeriod;
    timer->time += 5 * kMs;
    const FrameWaitResult result = wait->wait(kPeriod, FrameWait::Precision::SleepOnly);
    EXPECT_EQ(result.spun, 0.0);
    EXPECT_EQ(timer->time, deadline);
  }
}

TEST_F(FrameWaitTest, ANewPeriodOrAPacingDisplayStartsTheScheduleAgain) {
  frame(5 * kMs);
  frame(5 * kMs);
  // The display paces: no waiting at all, however short the frame.
  const int sleeps = timer->sleeps;
  const double shown = timer->time + 1 * kMs;
  const FrameWaitResult paced = frame(1 * kMs, std::nullopt);
  EXPECT_EQ(timer->time, shown);
  EXPECT_EQ(paced.slept + paced.spun, 0.0);
  EXPECT_EQ(timer->sleeps, sleeps);
  // Back on the wait: one period from the end of the last wait, not from the old schedule.
  frame(5 * kMs);
  EXPECT_NEAR(timer->time, shown + kPeriod, 2 * FakeTimer::kTurn);
  // Half the rate: the next frame is due a new period after the last one started.
  const double start = timer->time;
  frame(5 * kMs, 2 * kPeriod);
  EXPECT_NEAR(timer->time, start + 2 * kPeriod, 2 * FakeTimer::kTurn);
}

// On the real clock only what cannot depend on the machine's load: nothing returns early.
TEST(MonotonicFrameWaitTest, NeitherTheSleepNorTheWaitEndsBeforeItsTime) {
  MonotonicWaitTimer timer;
  const double wake = timer.now() + 0.002;
  timer.sleepUntil(wake);
  EXPECT_GE(timer.now(), wake);
  FrameWait wait;
  for (int i = 0; i < 3; ++i) {
    wait.wait(0.002);
    EXPECT_GE(timer.now(), wait.lastDeadline());
  }
}

}  // namespace
}  // namespace habitaro
