// How the cost of a model grows with its count of meshes: a GLB of one root and N children, each
// a one-triangle mesh of its own, taken along the app's whole path:
//
//   load       GltfImport::load: the bytes parsed and the meshes made (workers; main thread waits)
//   build      instantiateMainScene below an inactive holder, then the model loader's own steps
//              (MyGlbApi::AddBoxCollider and FixMetallic on the active holder)
//   viewer     the viewer shown with the template (VRObjectController copies it), and frames drawn
//              headless (360x640) until every renderer has its GPU data
//   placement  the copy a tap in the room makes (instantiate, then layers set down the copy)
//   teardown   the copies and the template destroyed, one frame run
//
// Scaling builds the model at 10,000 and at 100,000 meshes in the same run. Counters: each step's
// milliseconds at both sizes and its growth: the time per mesh at 100,000 over the time per mesh
// at 10,000 (1 is linear; a cost that grows with the square would read 10). log_lines is the count
// of log lines the 100,000-mesh run wrote.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "content/my_glb_api.h"
#include "platform/gltf/gltf_import.h"
#include "platform/render/headless_renderer.h"
#include "platform/scene.h"
#include "support/node_stress_models.h"
#include "support/viewer_stage.h"

namespace habitaro {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct StepTimes {
  double load = 0.0;
  double build = 0.0;
  double viewer = 0.0;
  double placement = 0.0;
  double teardown = 0.0;
  std::size_t logLines = 0;
  bool ok = false;
};

void runToEnd(Scene& scene, Component& runner, Routine routine) {
  RoutineHandle handle = runner.startRoutine(std::move(routine));
  while (handle.running()) {
    scene.runFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

StepTimes measure(int meshes, HeadlessRenderer& renderer) {
  StepTimes times;
  const std::vector<std::uint8_t> glb = testing::makeManyMeshModel(meshes);
  testing::ViewerStage stage(360, 640);
  Scene& scene = stage.scene;
  auto lines = std::make_shared<MemoryLogSink>();
  scene.log().addSink(lines);
  Component& runner = scene.createObject("Runner").addComponent<Component>();
  auto& loader = scene.createObject("MyGlbApi").addComponent<MyGlbApi>();

  Clock::time_point start = Clock::now();
  // The scene's own cost is measured here, above what the default limits let a phone load.
  gltf::LoadLimits limits;
  limits.maxDecodedBytes = 1ull << 30;
  limits.maxDrawnParts = 200'000;
  auto import = std::make_shared<GltfImport>(scene, limits);
  runToEnd(scene, runner, import->load(glb));
  times.load = millisecondsSince(start);
  if (import->state() != GltfImport::State::Loaded) return times;

  start = Clock::now();
  GameObject& holder = scene.createObject("Model");
  holder.setActive(false);
  runToEnd(scene, runner, import->instantiateMainScene(holder));
  holder.setActive(true);
  MyGlbApi::AddBoxCollider(holder);
  loader.FixMetallic(holder);
  holder.setActive(false);
  times.build = millisecondsSince(start);

  start = Clock::now();
  stage.show(holder);
  bool settled = false;
  for (int frame = 0; frame < 10'000 && !settled; ++frame) {
    scene.runFrame();
    renderer.render(scene);
    settled = renderer.frame().worldStats().waitingRenderers == 0 &&
              renderer.frame().worldStats().renderersDrawn > 0;
  }
  times.viewer = millisecondsSince(start);
  if (!settled) return times;

  start = Clock::now();
  GameObject& placed = scene.instantiate(holder);
  placed.setActive(true);
  placed.setLayerRecursively(3);
  times.placement = millisecondsSince(start);

  start = Clock::now();
  scene.destroyImmediate(placed);
  scene.destroyImmediate(*stage.root);
  scene.destroyImmediate(holder);
  scene.runFrame();
  times.teardown = millisecondsSince(start);
  times.logLines = lines->entries().size();
  times.ok = true;
  return times;
}

void Scaling(benchmark::State& state) {
  std::unique_ptr<HeadlessRenderer> renderer;
  try {
    renderer = std::make_unique<HeadlessRenderer>();
  } catch (const std::exception& failure) {
    state.SkipWithError(failure.what());
    return;
  }
  constexpr int kSmall = 10'000;
  constexpr int kLarge = 100'000;
  StepTimes small;
  StepTimes large;
  for (auto _ : state) {
    small = measure(kSmall, *renderer);
    large = measure(kLarge, *renderer);
  }
  if (!small.ok || !large.ok) {
    state.SkipWithError("a model did not load, build or draw");
    return;
  }
  const double sizes = static_cast<double>(kLarge) / kSmall;
  auto report = [&](const std::string& step, double smallMs, double largeMs) {
    state.counters[step + "_10k_ms"] = smallMs;
    state.counters[step + "_100k_ms"] = largeMs;
    state.counters[step + "_growth"] = smallMs > 0.0 ? largeMs / smallMs / sizes : 0.0;
  };
  report("load", small.load, large.load);
  report("build", small.build, large.build);
  report("viewer", small.viewer, large.viewer);
  report("placement", small.placement, large.placement);
  report("teardown", small.teardown, large.teardown);
  const double smallTotal =
      small.load + small.build + small.viewer + small.placement + small.teardown;
  const double largeTotal =
      large.load + large.build + large.viewer + large.placement + large.teardown;
  report("total", smallTotal, largeTotal);
  state.counters["log_lines"] = static_cast<double>(large.logLines);
}
BENCHMARK(Scaling)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace habitaro
