#include "shell/fps_regulator.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene.h"

namespace habitaro {
namespace {

constexpr double kMs = 1e-3;
constexpr double kPeriod = 1.0 / 60;

// Sleeps and spins on the scene's stepped clock, and notes what the pacer asked for.
class RecordingWait final : public PacerWait {
 public:
  static constexpr double kTurn = 1e-5;

  explicit RecordingWait(SteppedClock& clock) : clock_(&clock) {}
  void sleepMilliseconds(int milliseconds) override {
    sleeps.push_back(milliseconds);
    clock_->advanceRealTime(milliseconds * kMs);
  }
  void spinTurn() override {
    spun += kTurn;
    clock_->advanceRealTime(kTurn);
  }
  void clear() {
    sleeps.clear();
    spun = 0.0;
  }

  std::vector<int> sleeps;
  double spun = 0.0;

 private:
  SteppedClock* clock_;
};

// A scene on a stepped clock whose frame work is the clock's step: real time moves by the work
// at the start of each frame (none in the first) and by what the pacer sleeps and spins.
class FpsRegulatorTest : public ::testing::Test {
 protected:
  void create(double startTime = 0.0, float rate = 60.0f, double margin = 0.01) {
    clock->advanceRealTime(startTime);
    scene.beginBuild();
    regulator = &scene.createObject("FPS_Regulator").addComponent<FPS_Regulator>();
    regulator->TargetFrameRate = rate;
    regulator->SpinMargin = margin;
    auto recording = std::make_shared<RecordingWait>(*clock);
    wait = recording.get();
    regulator->wait = recording;
    scene.endBuild();
  }
  void frame(double work) {
    clock->setDelta(work);
    wait->clear();
    scene.runFrame();
  }

  SteppedClock* clock = new SteppedClock();
  Scene scene{std::unique_ptr<Clock>(clock)};
  FPS_Regulator* regulator = nullptr;
  RecordingWait* wait = nullptr;
};

TEST_F(FpsRegulatorTest, AtCreationTurnsVerticalSyncOffAndStartsThePacerByName) {
  create(3.5);
  EXPECT_EQ(scene.screen().vSyncCount, 0);
  EXPECT_EQ(scene.screen().targetFrameRate, 9999);
  EXPECT_EQ(regulator->currentFrameTime, 3.5);
  EXPECT_TRUE(regulator->routineNamed("WaitForNextFrame").running());
}

TEST_F(FpsRegulatorTest, AfterALateFrameTheNextOnesRunWithoutWaitingUntilAheadAgain) {
  create();
  const struct {
    double work;
    std::vector<int> sleeps;
    bool spins;
  } frames[] = {
      {0.0, {6}, true},       // 16.7 ms left: sleep to 10 ms before the end, spin the rest
      {5 * kMs, {1}, true},   // 11.7 ms left
      {50 * kMs, {}, false},  // 33.3 ms late
      {5 * kMs, {}, false},   // 21.7 ms late
      {5 * kMs, {}, false},   // 10 ms late
      {5 * kMs, {}, true},    // 1.7 ms ahead: within the margin, only spun
      {5 * kMs, {1}, true},   // back on schedule
  };
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(::testing::Message() << "frame " << i);
    frame(frames[i].work);
    EXPECT_EQ(wait->sleeps, frames[i].sleeps);
    EXPECT_EQ(wait->spun > 0.0, frames[i].spins);
    // Never set back: one period further each frame, whatever the frame took.
    EXPECT_NEAR(regulator->currentFrameTime, (i + 1) * kPeriod, 1e-12);
    if (frames[i].spins) {
      EXPECT_NEAR(clock->realTime(), regulator->currentFrameTime, RecordingWait::kTurn);
    }
  }
}

TEST_F(FpsRegulatorTest, SleepsWholeMillisecondsToTheMarginAndSpinsTheRest) {
  const struct {
    float rate;
    double margin;
    std::vector<int> sleeps;
  } cases[] = {
      {60.0f, 0.01, {6}},     // 6.67 ms of slack, truncated
      {30.0f, 0.005, {28}},   // 28.3 ms
      {100.0f, 0.0095, {0}},  // half a millisecond: a sleep of none
      {100.0f, 0.01, {}},     // no slack: no sleep at all
      {60.0f, 0.02, {}},      // a margin above the period: the whole frame is spun
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " fps, margin " << c.margin);
    SteppedClock* fresh = new SteppedClock();
    Scene own{std::unique_ptr<Clock>(fresh)};
    auto recording = std::make_shared<RecordingWait>(*fresh);
    own.beginBuild();
    auto& pacer = own.createObject("FPS_Regulator").addComponent<FPS_Regulator>();
    pacer.TargetFrameRate = c.rate;
    pacer.SpinMargin = c.margin;
    pacer.wait = recording;
    own.endBuild();
    own.runFrame();
    EXPECT_EQ(recording->sleeps, c.sleeps);
    const double slept = c.sleeps.empty() ? 0.0 : c.sleeps[0] * kMs;
    EXPECT_NEAR(recording->spun, 1.0 / c.rate - slept, RecordingWait::kTurn);
  }
}

TEST_F(FpsRegulatorTest, HoldsItsPeriodHoursAfterStartUp) {
  // Five hours in, a float schedule would move in steps of 2 ms.
  create(5 * 3600.0);
  const double start = regulator->currentFrameTime;
  for (int i = 1; i <= 120; ++i) {
    frame(3 * kMs);
    ASSERT_NEAR(regulator->currentFrameTime - start, i * kPeriod, 1e-9) << "frame " << i;
    ASSERT_NEAR(clock->realTime(), regulator->currentFrameTime, RecordingWait::kTurn)
        << "frame " << i;
  }
}

TEST_F(FpsRegulatorTest, WithoutARateFramesRunFreeAndALaterRateStartsFromThen) {
  create(0.0, 0.0f);
  for (int i = 0; i < 3; ++i) {
    frame(5 * kMs);
    EXPECT_TRUE(wait->sleeps.empty());
    EXPECT_EQ(wait->spun, 0.0);
  }
  regulator->TargetFrameRate = 60.0f;
  const double now = clock->realTime();
  frame(0.0);
  EXPECT_NEAR(clock->realTime(), now + kPeriod, RecordingWait::kTurn);
}

}  // namespace
}  // namespace habitaro
