// Our own cost of posting a new article with three 200x200 pictures: filling the arguments,
// writing the operation text, logging it and writing the JSON body, everything up to the point
// where the request goes to the network. The network is a recorder that keeps the request.
//
//   CreateNewArticle   MyApi::CreateNewArticle with three Base64 PNG pictures (noise, so they
//                      do not compress: about 160 KB of Base64 each), the request recorded
//   PeerCopyOnly       copying the same three pictures into one string once: the least any
//                      request built from them must do

#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "backend/my_api.h"
#include "platform/http/http_client.h"
#include "platform/image/picture_codec.h"
#include "platform/scene.h"
#include "platform/text/base64.h"

namespace habitaro {
namespace {

class RecordingHttpClient final : public HttpClient {
 public:
  std::shared_ptr<HttpTransfer> send(HttpRequest request) override {
    bodyBytes += request.body.size();
    last = std::make_shared<HttpTransfer>(std::move(request));
    return last;
  }
  void cancel(HttpTransfer& transfer) override {
    if (transfer.done()) return;
    HttpResult cancelled;
    cancelled.outcome = HttpOutcome::Cancelled;
    cancelled.error = "cancelled";
    transfer.finish(std::move(cancelled));
  }
  void poll() override {}
  void waitForActivity(int) override {}
  std::size_t inFlight() const override { return 0; }

  std::shared_ptr<HttpTransfer> last;
  std::size_t bodyBytes = 0;
};

// The app always has a sink; this one drops what it gets, after the log has masked it.
class DiscardingLogSink final : public LogSink {
 public:
  void write(const LogEntry& entry) override { benchmark::DoNotOptimize(entry.text.data()); }
};

std::vector<std::string> noisePictures() {
  std::mt19937 random(7);
  std::vector<std::string> pictures;
  for (int i = 0; i < 3; ++i) {
    Texture picture;
    picture.width = 200;
    picture.height = 200;
    picture.rgba.resize(200 * 200 * 4);
    for (auto& byte : picture.rgba)
      byte = static_cast<std::uint8_t>(random());
    pictures.push_back(base64Encode(encodePng(picture)));
  }
  return pictures;
}

void CreateNewArticle(benchmark::State& state) {
  Scene scene;
  scene.log().addSink(std::make_shared<DiscardingLogSink>());
  scene.log().addSecret("an-access-token-of-forty-characters-0123");
  auto http = std::make_unique<RecordingHttpClient>();
  RecordingHttpClient& recorder = *http;
  scene.setHttp(std::move(http));
  MyApi& api = scene.createObject("MyApi").addComponent<MyApi>();
  api.profileUser = JsonValue::parse(R"({"pk":12})");
  const std::vector<std::string> pictures = noisePictures();
  std::size_t pictureBytes = 0;
  for (const std::string& picture : pictures)
    pictureBytes += picture.size();
  for (auto _ : state) {
    api.CreateNewArticle("31", "Armchair \"Tove\"", "LivingRoom", "349.00",
                         "Oak frame,\nwool cover", pictures, [](const std::string&) {});
    benchmark::DoNotOptimize(recorder.last);
    // The request stays with the recorder; drop MyApi's routine so they do not pile up.
    api.stopAllRoutines();
  }
  state.counters["picture_bytes"] = static_cast<double>(pictureBytes);
  state.counters["body_bytes"] =
      static_cast<double>(recorder.bodyBytes) / static_cast<double>(state.iterations());
}
BENCHMARK(CreateNewArticle)->Unit(benchmark::kMicrosecond);

void PeerCopyOnly(benchmark::State& state) {
  const std::vector<std::string> pictures = noisePictures();
  for (auto _ : state) {
    std::string all;
    for (const std::string& picture : pictures)
      all += picture;
    benchmark::DoNotOptimize(all.data());
  }
}
BENCHMARK(PeerCopyOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace habitaro
