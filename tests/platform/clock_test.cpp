#include "platform/clock.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "platform/scene.h"

namespace habitaro {
namespace {

// Durations are powers of two so that every sum below is exact.

TEST(SteppedClock, FramesLastTheSetDurationAndRealTimeMovesWithThem) {
  SteppedClock clock(0.5);
  EXPECT_EQ(clock.realTime(), 0.0);
  EXPECT_EQ(clock.frameDelta(), 0.5);
  EXPECT_EQ(clock.realTime(), 0.0);  // the first frame starts at zero
  EXPECT_EQ(clock.frameDelta(), 0.5);
  EXPECT_EQ(clock.realTime(), 0.5);

  // Real time a test adds does not lengthen any frame.
  clock.advanceRealTime(2.0);
  EXPECT_EQ(clock.realTime(), 2.5);
  EXPECT_EQ(clock.frameDelta(), 0.5);
  EXPECT_EQ(clock.realTime(), 3.0);
  clock.setDelta(0.125);
  EXPECT_EQ(clock.frameDelta(), 0.125);
  EXPECT_EQ(clock.realTime(), 3.125);
}

TEST(SceneTime, EachFrameTakesItsTimesFromTheClock) {
  auto owned = std::make_unique<SteppedClock>(0.25);
  SteppedClock& clock = *owned;
  Scene scene(std::move(owned));
  EXPECT_EQ(scene.time().frameCount, 0u);

  struct Expected {
    double deltaTime, time, realTime;
  };
  auto frame = [&](const Expected& expected) {
    const std::uint64_t count = scene.time().frameCount + 1;
    scene.runFrame();
    EXPECT_EQ(scene.time().frameCount, count);
    EXPECT_EQ(scene.time().deltaTime, expected.deltaTime) << "frame " << count;
    EXPECT_EQ(scene.time().time, expected.time) << "frame " << count;
    EXPECT_EQ(scene.time().realTime, expected.realTime) << "frame " << count;
  };
  frame({0.25, 0.0, 0.0});
  frame({0.25, 0.25, 0.25});
  clock.setDelta(1.0);
  frame({1.0, 1.25, 1.25});
  clock.advanceRealTime(10.0);  // a stall in real time leaves frame time alone
  frame({1.0, 2.25, 12.25});
}

TEST(RealClock, FirstFrameIsOneNominalFrameAndAStallIsCapped) {
  using namespace std::chrono_literals;
  RealClock clock;
  const double started = clock.realTime();
  EXPECT_GE(started, 0.0);
  EXPECT_LT(started, 1.0);
  EXPECT_EQ(clock.frameDelta(), RealClock::kFirstFrameDelta);

  std::this_thread::sleep_for(20ms);
  const double ordinary = clock.frameDelta();
  EXPECT_GE(ordinary, 0.02);
  EXPECT_LT(ordinary, RealClock::kMaxFrameDelta);

  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(clock.frameDelta(), RealClock::kMaxFrameDelta);
  // Real time itself is not capped.
  EXPECT_GE(clock.realTime(), started + 0.42);
}

}  // namespace
}  // namespace habitaro
