// Frame pacing at 60 frames per second over 10 s of real frames (600 of them, after 30 frames to
// settle), each frame busy for 2 to 6 ms of CPU (uniform, the same seeded sequence for both):
//
//   FpsRegulatorPacer  the app's end-of-frame pacer (FPS_Regulator, --frame-pacer) in a scene on
//                      real time: it sleeps to 10 ms before each frame's end and spins the rest
//   WindowFrameWait    the window's own wait (FrameWait on CLOCK_MONOTONIC): a precise sleep to
//                      1 ms before the frame is due, then a spin
//
// Counters: dev_p50_ms, dev_p99_ms, dev_max_ms: how far frame starts lie from the schedule (the
// deadline the wait aimed at; late and early alike); spin_cpu_ms and spin_cpu_max_ms: CPU time
// the wait spends per frame, which is all spinning, since a sleeping thread uses none (for the
// pacer: the CPU time from the end of one frame's work to the start of the next one's, less the
// sleep call's, so the nearly empty scene's own frame tail is counted with it); slept_ms: wall time
// slept per frame; late_frames: frames whose work ended after their deadline (the wait then did
// nothing). The window's wait adds spun_max_ms, the longest spin in wall time, and rebased, the
// frames after which its schedule started again. One iteration is the whole 10 s run.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/scene.h"
#include "platform/window/frame_pacing.h"
#include "shell/fps_regulator.h"

namespace habitaro {
namespace {

constexpr double kRate = 60.0;
constexpr int kSettleFrames = 30;
constexpr int kFrames = 600;  // 10 s at 60 frames per second

double threadCpuSeconds() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Busy CPU for `seconds` of wall time.
void work(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
  }
}

std::vector<double> workSequence() {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> milliseconds(2.0, 6.0);
  std::vector<double> seconds(kSettleFrames + kFrames);
  for (double& s : seconds)
    s = milliseconds(random) * 1e-3;
  return seconds;
}

struct FrameFigures {
  std::vector<double> deviation;  // seconds, absolute
  double spinCpu = 0.0;
  double spinCpuMax = 0.0;
  double slept = 0.0;
  int late = 0;

  void add(double frameDeviation, double frameSpinCpu, double frameSlept, bool lateFrame) {
    deviation.push_back(std::abs(frameDeviation));
    spinCpu += frameSpinCpu;
    spinCpuMax = std::max(spinCpuMax, frameSpinCpu);
    slept += frameSlept;
    late += lateFrame ? 1 : 0;
  }
  void report(benchmark::State& state) {
    std::sort(deviation.begin(), deviation.end());
    auto percentile = [&](double p) {
      return deviation[static_cast<std::size_t>(p * static_cast<double>(deviation.size() - 1))];
    };
    const double frames = static_cast<double>(deviation.size());
    state.counters["dev_p50_ms"] = percentile(0.50) * 1e3;
    state.counters["dev_p99_ms"] = percentile(0.99) * 1e3;
    state.counters["dev_max_ms"] = deviation.back() * 1e3;
    state.counters["spin_cpu_ms"] = spinCpu / frames * 1e3;
    state.counters["spin_cpu_max_ms"] = spinCpuMax * 1e3;
    state.counters["slept_ms"] = slept / frames * 1e3;
    state.counters["late_frames"] = late;
  }
};

// The frame's work, inside the scene's updates.
struct Worker : Component {
  double seconds = 0.0;
  // The thread's CPU time when the last work began and ended.
  double cpuStart = 0.0;
  double cpuEnd = 0.0;
  void update() override {
    cpuStart = threadCpuSeconds();
    work(seconds);
    cpuEnd = threadCpuSeconds();
  }
};

// The pacer's real sleep, timed.
class TimedSleep final : public PacerWait {
 public:
  void sleepMilliseconds(int milliseconds) override {
    const double wall = clock_.realTime();
    const double cpu = threadCpuSeconds();
    real_->sleepMilliseconds(milliseconds);
    ++calls;
    slept += clock_.realTime() - wall;
    sleepCpu += threadCpuSeconds() - cpu;
  }
  void spinTurn() override {
    ++turns;
    real_->spinTurn();
  }
  void clear() {
    slept = sleepCpu = 0.0;
    calls = turns = 0;
  }

  double slept = 0.0;
  double sleepCpu = 0.0;
  int calls = 0;
  long turns = 0;

 private:
  RealClock clock_;
  std::shared_ptr<PacerWait> real_ = pacerWaitFor(clock_);
};

void FpsRegulatorPacer(benchmark::State& state) {
  const std::vector<double> workSeconds = workSequence();
  for (auto _ : state) {
    Scene scene(std::make_unique<RealClock>());
    auto& worker = scene.createObject("Worker").addComponent<Worker>();
    auto sleep = std::make_shared<TimedSleep>();
    scene.beginBuild();
    auto& regulator = scene.createObject("FPS_Regulator").addComponent<FPS_Regulator>();
    regulator.TargetFrameRate = static_cast<float>(kRate);
    regulator.wait = sleep;
    scene.endBuild();

    // Each frame's figures are those of the wait before it, at the end of the frame before:
    // nothing is measured between that wait and the frame's start but the frame's own clock.
    FrameFigures figures;
    double lastWorkEnd = 0.0;
    for (std::size_t i = 0; i < workSeconds.size(); ++i) {
      worker.seconds = workSeconds[i];
      const double due = regulator.currentFrameTime;  // where the last wait aimed
      const double slept = sleep->slept;
      const double sleepCpu = sleep->sleepCpu;
      const bool waited = sleep->calls > 0 || sleep->turns > 0;
      sleep->clear();
      scene.runFrame();
      const double start = scene.time().realTime;  // as the frame itself saw it
      // From the end of the last work to the start of this one: the pacer and a frame's tail.
      const double spinCpu = worker.cpuStart - lastWorkEnd - sleepCpu;
      lastWorkEnd = worker.cpuEnd;
      if (i < kSettleFrames + 1) continue;  // the first frame's start was aimed at by nobody
      figures.add(start - due, spinCpu, slept, !waited);
    }
    figures.report(state);
  }
}
BENCHMARK(FpsRegulatorPacer)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void WindowFrameWait(benchmark::State& state) {
  const std::vector<double> workSeconds = workSequence();
  for (auto _ : state) {
    auto owned = std::make_unique<MonotonicWaitTimer>();
    const MonotonicWaitTimer& timer = *owned;
    FrameWait wait(std::move(owned));
    FrameFigures figures;
    int rebased = 0;
    double spunMax = 0.0;
    for (std::size_t i = 0; i < workSeconds.size(); ++i) {
      work(workSeconds[i]);
      const double cpu = threadCpuSeconds();
      const FrameWaitResult result = wait.wait(1.0 / kRate);
      const double start = timer.now();
      const double spinCpu = threadCpuSeconds() - cpu;
      if (i < kSettleFrames) continue;
      const bool late = result.slept == 0.0 && result.spun == 0.0;
      figures.add(start - wait.lastDeadline(), spinCpu, result.slept, late);
      rebased += result.rebased ? 1 : 0;
      spunMax = std::max(spunMax, result.spun);
    }
    figures.report(state);
    state.counters["rebased"] = rebased;
    state.counters["spun_max_ms"] = spunMax * 1e3;
  }
}
BENCHMARK(WindowFrameWait)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace habitaro
