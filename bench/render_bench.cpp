// CPU cost of one UI frame of the catalogue page (16 cards with a rounded card, a picture and two
// texts each, a header and a bottom menu of 5 labelled buttons) at 1080x1920 on the offscreen
// GLES 3 context.
//
//   UiFrameSubmit          UiRenderer::render up to its last draw call: walking the scene,
//                          building the quads, uploading the vertices, issuing the draws. The
//                          driver's rasterising is waited for outside the timed part (glFinish).
//   UiFrameWithFinish      the same frame and the glFinish: what the frame costs end to end on
//                          this GL implementation (with a software rasteriser, mostly the driver).
//   UiFrameOneTextChanged  UiFrameSubmit with one card title changed every frame, so it is shaped
//                          and laid out again: the cost of a changing label.
//
// Counters per frame: draw_calls, quads, shaping_calls (0 when no text changes), and the
// renderer's own split of the submit time into build_ms (scene walk and quads) and submit_ms (GL
// calls).

#include <chrono>
#include <memory>
#include <string>

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include "platform/render/catalogue_page.h"
#include "platform/render/headless_renderer.h"
#include "platform/scene.h"

namespace habitaro {
namespace {

struct Page {
  Page() : page(render_test::buildCataloguePage(scene)) {
    scene.runLayout();
    renderer.render(scene);  // uploads pictures, shapes and rasterises the texts
    glFinish();
  }
  Scene scene;
  render_test::CataloguePage page;
  HeadlessRenderer renderer;
};

void report(benchmark::State& state, const FrameStats& totals) {
  const auto perFrame = [&](double value) {
    return benchmark::Counter(value, benchmark::Counter::kAvgIterations);
  };
  state.counters["draw_calls"] = perFrame(totals.drawCalls);
  state.counters["quads"] = perFrame(totals.quads);
  state.counters["shaping_calls"] = perFrame(totals.shapingCalls);
  state.counters["build_ms"] = perFrame(totals.buildMilliseconds);
  state.counters["submit_ms"] = perFrame(totals.submitMilliseconds);
}

void add(FrameStats& totals, const FrameStats& frame) {
  totals.drawCalls += frame.drawCalls;
  totals.quads += frame.quads;
  totals.shapingCalls += frame.shapingCalls;
  totals.buildMilliseconds += frame.buildMilliseconds;
  totals.submitMilliseconds += frame.submitMilliseconds;
}

void submitFrames(benchmark::State& state, bool changeText) {
  Page page;
  FrameStats totals;
  int frame = 0;
  for (auto _ : state) {
    if (changeText) page.page.titles[3]->text = "Armchair " + std::to_string(++frame);
    const auto start = std::chrono::steady_clock::now();
    page.renderer.render(page.scene);
    const auto end = std::chrono::steady_clock::now();
    glFinish();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    add(totals, page.renderer.stats());
  }
  report(state, totals);
}

void UiFrameSubmit(benchmark::State& state) {
  submitFrames(state, false);
}
BENCHMARK(UiFrameSubmit)->UseManualTime()->Unit(benchmark::kMicrosecond);

void UiFrameOneTextChanged(benchmark::State& state) {
  submitFrames(state, true);
}
BENCHMARK(UiFrameOneTextChanged)->UseManualTime()->Unit(benchmark::kMicrosecond);

void UiFrameWithFinish(benchmark::State& state) {
  Page page;
  FrameStats totals;
  for (auto _ : state) {
    page.renderer.render(page.scene);
    glFinish();
    add(totals, page.renderer.stats());
  }
  report(state, totals);
}
BENCHMARK(UiFrameWithFinish)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace habitaro
