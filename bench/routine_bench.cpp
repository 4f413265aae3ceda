// Cost of routines that wait on frame time, per frame.
//
//   EmptyFrame                one Scene::runFrame of a scene with no routines (the floor)
//   WaitingRoutinesNoneDue    100,000 routines in `co_await seconds(...)` far in the future
//   WaitingRoutinesSomeDue    the same 100,000, 1,000 of them due each frame; each one resumed
//                             waits again, so the load stays the same from frame to frame
//
// Time is per frame (one iteration). "per_due" is the frame time divided by the routines due in
// it; "resumed_per_frame" counts the resumes actually seen, to show the load is what it claims.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/scene.h"

namespace habitaro {
namespace {

constexpr int kRoutines = 100'000;
constexpr int kOwners = 100;  // components, each owning kRoutines / kOwners routines
constexpr int kDuePerFrame = 1'000;
constexpr int kPeriodFrames = kRoutines / kDuePerFrame;
// A power of two: frame times are exact sums, so each routine is due in exactly the frame meant.
constexpr double kDelta = 1.0 / 64.0;

struct Owner : Component {};

Routine waitFarAway() {
  for (;;)
    co_await seconds(1.0e9);
}

// First due `firstFrames` frames from now, then every kPeriodFrames frames.
Routine waitPeriodically(int firstFrames, std::uint64_t* resumes) {
  co_await seconds(firstFrames * kDelta);
  for (;;) {
    ++*resumes;
    co_await seconds(kPeriodFrames * kDelta);
  }
}

std::vector<Owner*> addOwners(Scene& scene) {
  std::vector<Owner*> owners;
  for (int i = 0; i < kOwners; ++i)
    owners.push_back(&scene.createObject("owner " + std::to_string(i)).addComponent<Owner>());
  return owners;
}

void EmptyFrame(benchmark::State& state) {
  Scene scene(std::make_unique<SteppedClock>(kDelta));
  addOwners(scene);
  scene.runFrame();
  for (auto _ : state)
    scene.runFrame();
}
BENCHMARK(EmptyFrame);

void WaitingRoutinesNoneDue(benchmark::State& state) {
  Scene scene(std::make_unique<SteppedClock>(kDelta));
  const std::vector<Owner*> owners = addOwners(scene);
  for (int i = 0; i < kRoutines; ++i)
    owners[static_cast<std::size_t>(i % kOwners)]->startRoutine(waitFarAway());
  scene.runFrame();
  for (auto _ : state)
    scene.runFrame();
  state.counters["waiting"] = static_cast<double>(scene.routines().timedWaitCount());
}
BENCHMARK(WaitingRoutinesNoneDue);

void WaitingRoutinesSomeDue(benchmark::State& state) {
  Scene scene(std::make_unique<SteppedClock>(kDelta));
  const std::vector<Owner*> owners = addOwners(scene);
  std::uint64_t resumes = 0;
  // The first frame runs at frame time 0; routine i is first due in frame 2 + i % kPeriodFrames,
  // so from frame 2 on every frame has kDuePerFrame of them due.
  for (int i = 0; i < kRoutines; ++i) {
    owners[static_cast<std::size_t>(i % kOwners)]->startRoutine(
        waitPeriodically(1 + i % kPeriodFrames, &resumes));
  }
  scene.runFrame();
  for (int i = 0; i < 3; ++i)
    scene.runFrame();
  resumes = 0;
  for (auto _ : state)
    scene.runFrame();
  state.counters["resumed_per_frame"] =
      static_cast<double>(resumes) / static_cast<double>(state.iterations());
  state.counters["per_due"] = benchmark::Counter(
      kDuePerFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kDuePerFrame);
}
BENCHMARK(WaitingRoutinesSomeDue);

}  // namespace
}  // namespace habitaro
