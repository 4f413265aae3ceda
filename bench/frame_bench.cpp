// Cost of one frame of a scene whose objects each carry one per-frame component, against its
// named peer: the same number of direct virtual calls in a plain vector loop.
//
//   FrameUpdates          one Scene::runFrame with 10,000 active objects, one updating component
//                         each (nothing else in the scene)
//   PeerVirtualCalls      10,000 virtual update() calls over a vector of heap objects
//   PeerSceneComponents   the same calls on the scene's own components, through a plain vector:
//                         what is left of FrameUpdates once the frame loop is taken away
//
// Time is per frame (one iteration); "per_update" is the time per component update.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/scene.h"

namespace habitaro {
namespace {

constexpr int kObjects = 10'000;

// The work of one update, the same for the component and its peer: it touches its own state;
// the sum at the end keeps the work observable.
struct Spin {
  explicit Spin(float speed) : speed(speed) {}
  void step() {
    angle += speed;
    ++turns;
  }
  double angle = 0.0;
  float speed;
  std::uint32_t turns = 0;
};

class Spinner : public Component {
 public:
  explicit Spinner(float speed) : spin_(speed) {}
  void update() override { spin_.step(); }
  double angle() const { return spin_.angle; }

 private:
  Spin spin_;
};

class PlainSpinnerBase {
 public:
  virtual ~PlainSpinnerBase() = default;
  virtual void update() = 0;
};

class PlainSpinner : public PlainSpinnerBase {
 public:
  explicit PlainSpinner(float speed) : spin_(speed) {}
  void update() override { spin_.step(); }
  double angle() const { return spin_.angle; }

 private:
  Spin spin_;
};

float speedOf(int i) {
  return 0.5f + static_cast<float>(i % 7);
}

std::vector<Spinner*> fillScene(Scene& scene) {
  std::vector<Spinner*> spinners;
  spinners.reserve(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    GameObject& object = scene.createObject("spinner " + std::to_string(i));
    spinners.push_back(&object.addComponent<Spinner>(speedOf(i)));
  }
  scene.runFrame();  // every start() runs here, outside the timing
  return spinners;
}

void setCounters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.counters["per_update"] = benchmark::Counter(
      kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void FrameUpdates(benchmark::State& state) {
  Scene scene;
  const std::vector<Spinner*> spinners = fillScene(scene);
  for (auto _ : state)
    scene.runFrame();
  double sum = 0.0;
  for (const Spinner* spinner : spinners)
    sum += spinner->angle();
  benchmark::DoNotOptimize(sum);
  setCounters(state);
}
BENCHMARK(FrameUpdates);

void PeerVirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainSpinnerBase>> spinners;
  spinners.reserve(kObjects);
  for (int i = 0; i < kObjects; ++i)
    spinners.push_back(std::make_unique<PlainSpinner>(speedOf(i)));
  for (auto _ : state) {
    for (const auto& spinner : spinners)
      spinner->update();
    benchmark::ClobberMemory();
  }
  double sum = 0.0;
  for (const auto& spinner : spinners)
    sum += static_cast<const PlainSpinner&>(*spinner).angle();
  benchmark::DoNotOptimize(sum);
  setCounters(state);
}
BENCHMARK(PeerVirtualCalls);

void PeerSceneComponents(benchmark::State& state) {
  Scene scene;
  const std::vector<Spinner*> spinners = fillScene(scene);
  const std::vector<Component*> components(spinners.begin(), spinners.end());
  for (auto _ : state) {
    for (Component* component : components)
      component->update();
    benchmark::ClobberMemory();
  }
  double sum = 0.0;
  for (const Spinner* spinner : spinners)
    sum += spinner->angle();
  benchmark::DoNotOptimize(sum);
  setCounters(state);
}
BENCHMARK(PeerSceneComponents);

}  // namespace
}  // namespace habitaro
