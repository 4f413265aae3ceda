// CPU cost of drawing a furniture-sized model with the UI over it: a 150k-triangle model of 8
// materials (textured wood and plain ones, each a sub-mesh), seen by one camera, under the
// catalogue page's UI (16 cards, a header, a bottom menu), at 1080x1920 on the offscreen GLES 3
// context, everything already on the GPU.
//
//   ModelAndUiFrameSubmit  FrameRenderer's frame up to its last draw call: the clear, the 3D
//                          pass (scene walk, sorting, uniforms, draws, contact shadows, the
//                          multisample resolve) and the UI pass. The driver's rasterising is
//                          waited for outside the timed part (glFinish).
//
// Counters per frame: draw_calls_3d (materials, plus one for every contact shadow of the frame),
// draw_calls_ui, materials, triangles, and the renderer's own CPU time: the 3D pass up to its last
// draw call less the time inside its draw calls (world_ms), and the UI pass's scene walk and quad
// building (ui_build_ms). Beside them, where a software rasteriser spends the frame: inside the 3D
// draw calls (inside_draws_ms, it transforms the vertices there), the multisample resolve
// (resolve_ms, it rasterises there) and the UI pass's whole time (ui_ms, build and submit).

#include <chrono>
#include <memory>
#include <vector>

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include "platform/render/catalogue_page.h"
#include "platform/render/headless_renderer.h"
#include "platform/scene.h"
#include "support/sample_models.h"

namespace habitaro {
namespace {

constexpr int kMaterials = 8;

struct ModelUnderUi {
  ModelUnderUi() : page(render_test::buildCataloguePage(scene)) {
    using namespace sample_models;
    const std::vector<std::shared_ptr<Material>> materials = woodAndFabricMaterials(kMaterials);
    // 250 x 300 quads: 150 000 triangles in 8 index ranges.
    addModel(scene, "Sofa", sphere(0.8f, 250, 300, true, kMaterials), materials,
             {0.0f, 0.8f, 0.0f});
    lookAt(scene, {0.0f, 1.4f, -3.5f}, {0.0f, 0.7f, 0.0f});
    scene.runLayout();
    for (int i = 0; i < 20; ++i) {
      renderer.render(scene);
      if (renderer.frame().worldStats().waitingRenderers == 0) break;
    }
    glFinish();
  }
  Scene scene;
  render_test::CataloguePage page;
  HeadlessRenderer renderer;
};

void ModelAndUiFrameSubmit(benchmark::State& state) {
  ModelUnderUi frame;
  if (frame.renderer.frame().worldStats().waitingRenderers != 0) {
    state.SkipWithError("the model never reached the GPU");
    return;
  }
  double world = 0.0, insideDraws = 0.0, uiBuild = 0.0, resolve = 0.0, ui = 0.0, drawsWorld = 0.0,
         drawsUi = 0.0, triangles = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame.renderer.render(frame.scene);
    const auto end = std::chrono::steady_clock::now();
    glFinish();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    const WorldStats& w = frame.renderer.frame().worldStats();
    const FrameStats& u = frame.renderer.stats();
    world += w.cpuMilliseconds - w.insideDrawCallsMilliseconds;
    insideDraws += w.insideDrawCallsMilliseconds;
    uiBuild += u.buildMilliseconds;
    resolve += w.resolveMilliseconds;
    ui += u.buildMilliseconds + u.submitMilliseconds;
    drawsWorld += w.drawCalls;
    drawsUi += u.drawCalls;
    triangles += static_cast<double>(w.triangles);
  }
  const auto perFrame = [](double value) {
    return benchmark::Counter(value, benchmark::Counter::kAvgIterations);
  };
  state.counters["world_ms"] = perFrame(world);
  state.counters["resolve_ms"] = perFrame(resolve);
  state.counters["inside_draws_ms"] = perFrame(insideDraws);
  state.counters["ui_build_ms"] = perFrame(uiBuild);
  state.counters["ui_ms"] = perFrame(ui);
  state.counters["draw_calls_3d"] = perFrame(drawsWorld);
  state.counters["draw_calls_ui"] = perFrame(drawsUi);
  state.counters["triangles"] = perFrame(triangles);
  state.counters["materials"] = kMaterials;
}
BENCHMARK(ModelAndUiFrameSubmit)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace habitaro
