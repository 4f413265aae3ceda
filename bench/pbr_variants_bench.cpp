// CPU of the 3D pass per frame with the 3D shader compiled per material (variants) against the
// one shader with every feature (full), in the same run, so that the machine's load counts alike
// for both: the app's viewer (its camera, studio sweep and floor) at the desktop window's size,
// 540x960, showing a furniture model of 150 000 triangles in 8 parts with textured parts (the
// glTF import's), drawn anew every frame as while a drag turns it (no frame is reused).
//
//   ViewerTurning/0  the full shader   ViewerTurning/1  the variants
//
// One iteration is one frame drawn and finished (glFinish). Counters per frame: cpu_ms, the
// process's CPU time over the frame (every thread: a software rasteriser's workers included),
// what the window's CPU share is made of; programs, the 3D programs made.

#include <time.h>

#include <chrono>
#include <memory>

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include "platform/render/headless_renderer.h"
#include "support/glb_writer.h"
#include "support/viewer_stage.h"

namespace habitaro {
namespace {

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void ViewerTurning(benchmark::State& state) {
  FrameRendererSettings settings;
  settings.world.shaderVariants = state.range(0) != 0;
  settings.world.reuseUnchangedFrames = false;
  HeadlessRenderer renderer(settings);
  testing::ViewerStage stage(540, 960);
  GameObject* model = stage.loadTemplate(testing::makeFurnitureModel(150000, 8, 256));
  if (!model) {
    state.SkipWithError("the model did not load");
    return;
  }
  stage.show(*model);
  stage.frames(30);
  for (int i = 0; i < 20; ++i) {
    renderer.render(stage.scene);
    if (renderer.frame().worldStats().waitingRenderers == 0) break;
  }
  glFinish();
  if (renderer.frame().worldStats().waitingRenderers != 0) {
    state.SkipWithError("the model never reached the GPU");
    return;
  }
  double cpu = 0.0;
  for (auto _ : state) {
    const double before = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    renderer.render(stage.scene);
    glFinish();
    const auto end = std::chrono::steady_clock::now();
    cpu += processCpuSeconds() - before;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu * 1000.0 / frames;
  const PbrPrograms* programs = renderer.frame().world().programs();
  state.counters["programs"] = programs ? static_cast<double>(programs->made().size()) : 0.0;
}
BENCHMARK(ViewerTurning)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace habitaro
