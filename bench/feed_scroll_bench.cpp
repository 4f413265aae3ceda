// The main feed on the whole app (headless, stepped clock), fed its response directly.
//
//   FeedScrollFrame/N      one frame of the feed held at the end it is scrolling to, over an array
//                          of N articles: down to the last entry, then back up to the first, and
//                          again. Compare N = 100,000 against its peer N = 100: the list keeps at
//                          most 16 items whatever N, so the mean frame should cost the same.
//   FeedFirstRows/10000    from the response text of 10,000 articles to the first rows built:
//                          parse, the data member, 16 items instantiated and filled, their
//                          pictures taken from the warmed picture cache.
//   FeedFirstRows/16       the same for a 16-article response: the rows without a parse to speak
//   of. PeerParseOnly/10000    the JSON parse and member lookup of the same text alone: how much of
//                          FeedFirstRows is the parse.

#include <string>

#include <benchmark/benchmark.h>

#include "backend/my_api.h"
#include "main/app_host.h"
#include "pages/catalogue/inifinit_scroll_content_manager.h"
#include "pages/catalogue/main_articles_page_script.h"
#include "platform/temporary_directory.h"
#include "platform/ui/rect_transform.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr const char* kPicture = "http://127.0.0.1:9/media/feed-bench.png";

std::string feedResponse(int count, const std::string& picture) {
  std::string body = R"({"data":{"ArticlesRand":[)";
  for (int i = 0; i < count; ++i) {
    if (i) body += ',';
    body += R"({"id":")" + std::to_string(i) + R"(","name":"Article )" + std::to_string(i) +
            R"(","price":")" + std::to_string(100 + i % 9000) +
            R"(","description":"A piece of furniture for the bench.","imageArticle":[")" + picture +
            R"("],"ArArticle":"http://127.0.0.1:9/models/a.glb","collection":"Kids",)" +
            R"("StoreOwner":{"id":"3"}})";
  }
  return body + "]}}";
}

// The app with its feed shown.
class FeedApp {
 public:
  FeedApp() {
    AppLaunch launch;
    launch.dataDir = data_.path();
    host_ = std::make_unique<AppHost>(launch);
    host_->scene().runFrame();
    UIManager& shell = *host_->app().uiManager;
    shell.SetActivePageTo(shell.MainArticlesPageUI.get(), true, true, true);
    host_->scene().runFrame();
    feed_ = shell.MainArticlesPageUI->getComponent<MainArticlesPageScript>();
    Texture picture;
    picture.width = picture.height = 4;
    picture.rgba.assign(4 * 4 * 4, 200);
    host_->app().myApi->SetTextureToCache(kPicture, picture);
  }
  Scene& scene() { return host_->scene(); }
  MainArticlesPageScript& feed() { return *feed_; }
  RectTransform& content() { return *feed_->ContentHolderUI->getComponent<RectTransform>(); }
  float scrollRange() {
    const auto* view = feed_->ContentHolderUI->parent()->getComponent<RectTransform>();
    return content().size().y - view->size().y;
  }

 private:
  TemporaryDirectory data_;
  std::unique_ptr<AppHost> host_;
  MainArticlesPageScript* feed_ = nullptr;
};

void FeedScrollFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  FeedApp app;
  app.feed().WhenGotMainArticlesResults(feedResponse(count, kPicture));
  InifinitScrollContentManager& list = *app.feed().Scroll;
  bool down = true;
  std::int64_t passes = 0;
  std::size_t mostAlive = 0;
  for (auto _ : state) {
    if (down && list.contentIndex >= count) {
      down = false;
      ++passes;
    } else if (!down && list.windowStart() == 0) {
      down = true;
      ++passes;
    }
    app.content().anchoredPosition.y = down ? app.scrollRange() : 0.0f;
    app.scene().runFrame();
    mostAlive = std::max(mostAlive, app.feed().ContentHolderUI->childCount());
  }
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["most_alive"] = static_cast<double>(mostAlive);
}
BENCHMARK(FeedScrollFrame)->Arg(100)->Arg(100'000)->MinTime(2.0);

void FeedFirstRows(benchmark::State& state) {
  const std::string response = feedResponse(static_cast<int>(state.range(0)), kPicture);
  FeedApp app;
  for (auto _ : state) {
    app.feed().ClearAllArticles();
    app.feed().WhenGotMainArticlesResults(response);
    benchmark::DoNotOptimize(app.feed().ContentHolderUI->childCount());
  }
  state.counters["items"] = static_cast<double>(app.feed().ContentHolderUI->childCount());
  state.counters["response_MB"] = static_cast<double>(response.size()) / 1e6;
}
BENCHMARK(FeedFirstRows)->Arg(16)->Arg(10'000)->Unit(benchmark::kMillisecond);

void PeerParseOnly(benchmark::State& state) {
  const std::string response = feedResponse(static_cast<int>(state.range(0)), kPicture);
  for (auto _ : state) {
    const JsonValue articles = JsonValue::parse(response)["data"]["ArticlesRand"];
    benchmark::DoNotOptimize(articles.size());
  }
}
BENCHMARK(PeerParseOnly)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace habitaro
