// One whole frame of the app on its stores page, with 100 stores and with 100,000, in the same run:
// the frame's updates, the layout of the grid (every entry takes its cell and counts towards the
// content's height) and the UI pass at 1080x1920 on the offscreen GLES 3 context. Only what the
// viewport shows is drawn, so the two sizes should cost the same order of time.
//
//   StoresPageFrame/N          Scene::runFrame on a still page, up to the UI pass's last draw
//                              call (the driver's rasterising is waited for outside the timed
//                              part)
//   StoresPageScrolledFrame/N  the same with the list moving down by a tenth of a card every
//                              frame (back to the top at its end): items come into view and leave
//
// Counters per frame: quads and draw_calls of the UI pass; entries (the grid's children).

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "main/app_host.h"
#include "pages/catalogue/stores_page_script.h"
#include "platform/render/headless_renderer.h"
#include "platform/temporary_directory.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

// A stores answer of `count` records without pictures (each item shows the error picture, one
// texture shared by all).
std::string storesAnswer(int count) {
  std::string body = R"({"data":{"stors":[)";
  body.reserve(static_cast<std::size_t>(count) * 64 + 32);
  for (int i = 0; i < count; ++i) {
    if (i) body += ',';
    body += R"({"id":")" + std::to_string(i) + R"(","name":"Store number )" + std::to_string(i) +
            R"("})";
  }
  return body + "]}}";
}

struct StoresPage {
  explicit StoresPage(int stores) {
    AppLaunch launch;
    launch.dataDir = folder.path();
    launch.keepLogInMemory = false;
    launch.screen.width = 1080;
    launch.screen.height = 1920;
    host = std::make_unique<AppHost>(launch);
    Scene& scene = host->scene();
    scene.runFrame();
    UIManager& shell = *host->app().uiManager;
    shell.SetActivePageTo(shell.StoresPageUI.get(), false, true, true);
    auto& page = *shell.StoresPageUI->getComponent<StoresPageScript>();
    page.WhenGotStoresResults(storesAnswer(stores));
    holder = page.ContentHolderUI.get();
    scroll = holder->parent()->getComponentInParent<ScrollRect>();
    renderer.attach(scene);
    for (int i = 0; i < 3; ++i)
      scene.runFrame();
    glFinish();
  }

  void frame(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    host->scene().runFrame();
    const auto end = std::chrono::steady_clock::now();
    glFinish();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }

  void report(benchmark::State& state) const {
    state.counters["quads"] = renderer.stats().quads;
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["entries"] = static_cast<double>(holder->childCount());
  }

  TemporaryDirectory folder;
  std::unique_ptr<AppHost> host;
  HeadlessRenderer renderer;
  GameObject* holder = nullptr;
  ScrollRect* scroll = nullptr;
};

void StoresPageFrame(benchmark::State& state) {
  StoresPage page(static_cast<int>(state.range(0)));
  for (auto _ : state)
    page.frame(state);
  page.report(state);
}
BENCHMARK(StoresPageFrame)->Arg(100)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

void StoresPageScrolledFrame(benchmark::State& state) {
  StoresPage page(static_cast<int>(state.range(0)));
  RectTransform& content = *page.scroll->content;
  const float end = content.size().y - page.scroll->viewRect().height();
  for (auto _ : state) {
    page.scroll->velocity = glm::vec2(0.0f);
    content.anchoredPosition.y += 52.0f;
    if (content.anchoredPosition.y > end) content.anchoredPosition.y = 0.0f;
    page.frame(state);
  }
  page.report(state);
}
BENCHMARK(StoresPageScrolledFrame)
    ->Arg(100)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace habitaro
