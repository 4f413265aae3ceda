// The renderer on the app's own main feed: 16 article cards (each its own 512x512 picture, a name,
// a price and a currency), the filter chips, the title and the bottom menu with its icons, at
// 1080x1920 on the offscreen GLES 3 context. The feed is filled from a 40-article answer and the
// pictures are set as if they had arrived.
//
//   AppFeedSubmit      UiRenderer::render up to its last draw call (the driver's rasterising is
//                      waited for outside the timed part)
//   AppFeedWithFinish  the same frame and glFinish: the whole frame on this GL implementation
//
// Counters per frame: draw_calls, quads, shaping_calls (0: no text changed), items (alive).

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "main/app_host.h"
#include "pages/catalogue/main_article_obj_ui.h"
#include "pages/catalogue/main_articles_page_script.h"
#include "platform/render/headless_renderer.h"
#include "platform/temporary_directory.h"

namespace habitaro {
namespace {

std::string feedAnswer(int count) {
  std::string body = R"({"data":{"ArticlesRand":[)";
  for (int i = 0; i < count; ++i) {
    if (i) body += ',';
    body += R"({"id":")" + std::to_string(i) + R"(","name":"Oak armchair )" + std::to_string(i) +
            R"(","price":")" + std::to_string(100 + 10 * i) +
            R"(","description":"d","imageArticle":[],"ArArticle":"ar","StoreOwner":{"id":"1"}})";
  }
  return body + "]}}";
}

std::shared_ptr<const Texture> pictureFor(int index) {
  auto picture = std::make_shared<Texture>();
  picture->width = picture->height = 512;
  picture->rgba.resize(512 * 512 * 4);
  for (std::size_t i = 0; i < picture->rgba.size(); i += 4) {
    picture->rgba[i] = static_cast<std::uint8_t>(index * 37);
    picture->rgba[i + 1] = static_cast<std::uint8_t>(i / 2048);
    picture->rgba[i + 2] = static_cast<std::uint8_t>(200 - index * 5);
    picture->rgba[i + 3] = 255;
  }
  return picture;
}

struct AppFeed {
  AppFeed() {
    AppLaunch launch;
    launch.dataDir = folder.path();
    host = std::make_unique<AppHost>(launch);
    Scene& scene = host->scene();
    scene.runFrame();
    UIManager& shell = *host->app().uiManager;
    shell.SetActivePageTo(shell.MainArticlesPageUI.get(), false, true, true);
    auto& feed = *shell.MainArticlesPageUI->getComponent<MainArticlesPageScript>();
    feed.WhenGotMainArticlesResults(feedAnswer(40));
    for (int i = 0; i < 3; ++i)
      scene.runFrame();
    GameObject& holder = *feed.ContentHolderUI;
    for (std::size_t i = 0; i < holder.childCount(); ++i) {
      if (auto* item = holder.child(i).getComponent<MainArticleObjUI>(); item && item->image) {
        item->image->texture = pictureFor(static_cast<int>(i));
      }
    }
    items = static_cast<int>(holder.childCount());
    scene.runFrame();
    renderer.render(scene);  // uploads the pictures, shapes and rasterises the texts
    glFinish();
  }
  TemporaryDirectory folder;
  std::unique_ptr<AppHost> host;
  HeadlessRenderer renderer;
  int items = 0;
};

void report(benchmark::State& state, const AppFeed& feed) {
  const FrameStats& stats = feed.renderer.stats();
  state.counters["draw_calls"] = static_cast<double>(stats.drawCalls);
  state.counters["quads"] = static_cast<double>(stats.quads);
  state.counters["shaping_calls"] = static_cast<double>(stats.shapingCalls);
  state.counters["items"] = feed.items;
}

void AppFeedSubmit(benchmark::State& state) {
  AppFeed feed;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    feed.renderer.render(feed.host->scene());
    const auto end = std::chrono::steady_clock::now();
    glFinish();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  report(state, feed);
}
BENCHMARK(AppFeedSubmit)->UseManualTime()->Unit(benchmark::kMicrosecond);

void AppFeedWithFinish(benchmark::State& state) {
  AppFeed feed;
  for (auto _ : state) {
    feed.renderer.render(feed.host->scene());
    glFinish();
  }
  report(state, feed);
}
BENCHMARK(AppFeedWithFinish)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace habitaro
