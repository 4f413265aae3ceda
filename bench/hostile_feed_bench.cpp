// The frames in which a hostile feed answer arrives and is shown, against the same answer with an
// ordinary name as the peer, in the same process: the answer text is parsed, the feed's items are
// built, and the three frames that place and draw them are rendered at 1080x1920 on the offscreen
// GLES 3 context, to glFinish.
//
//   FeedAnswerFrame/16          the peer: eight articles with ordinary names
//   FeedAnswerFrame/60000000    the first article's name is 60 MB of text
//
// Each iteration gets a name it has not drawn before (its first letter changes), so no layout
// or shaping is served from a cache. The answer is built outside the timed part, with the spare
// capacity MyApi gives every answer. Peak resident
// memory of the real app on such feeds: bench/hostile_feeds.js.

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "main/app_host.h"
#include "pages/catalogue/main_articles_page_script.h"
#include "platform/render/headless_renderer.h"
#include "platform/temporary_directory.h"

namespace habitaro {
namespace {

constexpr int kFramesToShowTheItems = 3;

std::string feedAnswer(const std::string& firstName) {
  std::string body = R"({"data":{"ArticlesRand":[)";
  for (int i = 0; i < 8; ++i) {
    if (i) body += ',';
    body += R"({"id":")" + std::to_string(i) + R"(","name":")";
    body += i == 0 ? firstName : "Oak armchair " + std::to_string(i);
    body += R"(","price":"120","description":"d","imageArticle":[],"ArArticle":"ar",)"
            R"("StoreOwner":{"id":"1"}})";
  }
  return body + "]}}";
}

void FeedAnswerFrame(benchmark::State& state) {
  TemporaryDirectory folder;
  AppLaunch launch;
  launch.dataDir = folder.path();
  AppHost host(launch);
  HeadlessRenderer renderer;
  Scene& scene = host.scene();
  scene.runFrame();
  UIManager& shell = *host.app().uiManager;
  shell.SetActivePageTo(shell.MainArticlesPageUI.get(), false, true, true);
  auto& feed = *shell.MainArticlesPageUI->getComponent<MainArticlesPageScript>();
  renderer.render(scene);
  glFinish();

  const auto nameBytes = static_cast<std::size_t>(state.range(0));
  std::string name;
  for (std::size_t i = 0; name.size() < nameBytes; ++i)
    name += (i % 6 == 5) ? ' ' : 'a';
  name.resize(nameBytes);
  int iteration = 0;
  long shapingCalls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    name[0] = static_cast<char>('A' + iteration++ % 26);
    std::string answer = feedAnswer(name);
    JsonValue::padForParsing(answer);  // as MyApi hands answers to the pages
    state.ResumeTiming();

    feed.WhenGotMainArticlesResults(answer);
    // The list places its new items over the next frames; they are all drawn by the third.
    for (int frame = 0; frame < kFramesToShowTheItems; ++frame) {
      scene.runFrame();
      renderer.render(scene);
      shapingCalls += renderer.stats().shapingCalls;
    }
    glFinish();
  }
  // Per iteration: the new name is shaped (once) whatever its length.
  state.counters["shaping_calls"] = static_cast<double>(shapingCalls) / 5.0;
}
BENCHMARK(FeedAnswerFrame)
    ->Arg(16)
    ->Arg(60'000'000)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace habitaro
