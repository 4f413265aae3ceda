// The renderer on the app's own main feed: 16 article cards (each its own 512x512 picture, a name,
// a price and a currency), the filter chips, the title and the bottom menu with its icons, at
// 1080x1920 on the offscreen GLES 3 context. The feed is filled from a 40-article answer and the
// pictures are set as if they had arrived.
//
//   AppFeedSubmit      UiRenderer::render up to its last draw call (the driver's rasterising is
//                      waited for outside the timed part)
//   AppFeedWithFinish  the same frame and glFinish: the whole frame on this GL implementation
//
//   AppFeedUnchanged   what the window does with a frame that shows nothing new: the UI built and
//                      compared with the last frame drawn, nothing drawn
//
// Counters per frame: draw_calls, quads, shaping_calls (0: no text changed), items (alive); and
// the UI pass's split of its time: build_ms (scene walk and quads), submit_ms (GL calls), and of
// that inside_draws_ms, the driver's own work inside the draw calls (a software rasteriser
// transforms and bins the triangles there). own_us is the frame less inside_draws_ms: the
// renderer's own CPU time.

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

// Sums of the UI pass's times over the frames measured.
struct Split {
  double build = 0.0;
  double submit = 0.0;
  double insideDraws = 0.0;
  double frame = 0.0;  // seconds, the timed part

  void add(const FrameStats& stats) {
    build += stats.buildMilliseconds;
    submit += stats.submitMilliseconds;
    insideDraws += stats.insideDrawCallsMilliseconds;
  }
};

void report(benchmark::State& state, const AppFeed& feed, const Split& split = {}) {
  const FrameStats& stats = feed.renderer.stats();
  state.counters["draw_calls"] = static_cast<double>(stats.drawCalls);
  state.counters["quads"] = static_cast<double>(stats.quads);
  state.counters["shaping_calls"] = static_cast<double>(stats.shapingCalls);
  state.counters["items"] = feed.items;
  const auto perFrame = [&](double value) {
    return benchmark::Counter(value, benchmark::Counter::kAvgIterations);
  };
  state.counters["build_ms"] = perFrame(split.build);
  state.counters["submit_ms"] = perFrame(split.submit);
  state.counters["inside_draws_ms"] = perFrame(split.insideDraws);
  state.counters["own_us"] = perFrame(split.frame * 1e6 - split.insideDraws * 1e3);
}

void AppFeedSubmit(benchmark::State& state) {
  AppFeed feed;
  Split split;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    feed.renderer.render(feed.host->scene());
    const auto end = std::chrono::steady_clock::now();
    glFinish();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    split.frame += seconds;
    split.add(feed.renderer.stats());
  }
  report(state, feed, split);
}
BENCHMARK(AppFeedSubmit)->UseManualTime()->Unit(benchmark::kMicrosecond);

void AppFeedUnchanged(benchmark::State& state) {
  AppFeed feed;
  OffscreenTarget& target = feed.renderer.target();
  const FrameTarget frame{target.framebuffer(), target.width(), target.height()};
  FrameRenderer& renderer = feed.renderer.frame();
  renderer.renderFrameIfChanged(feed.host->scene(), frame);
  Split split;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (renderer.renderFrameIfChanged(feed.host->scene(), frame)) {
      state.SkipWithError("an unchanged frame was drawn");
      break;
    }
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    split.frame += seconds;
    split.add(feed.renderer.stats());
  }
  report(state, feed, split);
}
BENCHMARK(AppFeedUnchanged)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
