// Main-thread time the picture cache costs per picture shown: MyApi::GetImageForObject of eight
// 1024x1024 pictures at once into eight raw images, frames run until every widget has its picture
// and every cache file is written. Only the main thread's CPU time inside Scene::runFrame counts;
// a short sleep between frames stands for the rest of a real frame, in which workers go on.
//
//   FromCacheFiles   each picture's cache file is there (a JPEG as the cache writes it) and
//                    nothing is kept decoded: read and decode, the first hit of a picture
//   FromDownloads    each picture is downloaded from a local server as a PNG, decoded, shown and
//                    written to the cache (a JPEG encode at quality 100 and a file write)
//
// Counters: main_ms_per_picture is the main thread's CPU time over the whole run divided by the
// pictures; max_frame_ms the most one frame took (the call that starts the routines counts as a
// frame: a page starts them in its update); frames the frames until all were done.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "backend/my_api.h"
#include "platform/data_dir.h"
#include "platform/image/picture_codec.h"
#include "platform/scene.h"
#include "platform/temporary_directory.h"
#include "support/test_http_server.h"

namespace habitaro {
namespace {

constexpr int kSide = 1024;
constexpr int kPictures = 8;

class PictureCaller : public Component {};

Texture detailedPicture(unsigned seed) {
  Texture picture{kSide, kSide, std::vector<std::uint8_t>(std::size_t{kSide} * kSide * 4), ""};
  std::minstd_rand random(seed);
  std::uniform_int_distribution<int> noise(-12, 12);
  const auto channel = [&](int value) {
    return static_cast<std::uint8_t>(std::clamp(value + noise(random), 0, 255));
  };
  for (int row = 0; row < kSide; ++row) {
    for (int x = 0; x < kSide; ++x) {
      std::uint8_t* pixel = &picture.rgba[(std::size_t(row) * kSide + std::size_t(x)) * 4];
      pixel[0] = channel(x / 4);
      pixel[1] = channel(row / 4);
      pixel[2] = channel((x + row) / 8);
      pixel[3] = 255;
    }
  }
  return picture;
}

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

struct Run {
  double mainMs = 0.0;
  double maxFrameMs = 0.0;
  int frames = 0;
  bool shown = false;
};

// A scene with a data folder, MyApi and eight widgets, as a list page has them.
struct CacheScene {
  CacheScene() {
    scene.setDataDirectory(std::make_unique<DataDirectory>(folder.path()));
    api = &scene.createObject("MyApi").addComponent<MyApi>();
    api->pictureMemoryBudgetBytes = 0;  // every read is a first hit
    GameObject& item = scene.createObject("list");
    caller = &item.addComponent<PictureCaller>();
    for (int i = 0; i < kPictures; ++i)
      widgets.push_back(&scene.createObject("picture", &item).addComponent<RawImage>());
    scene.runFrame();
  }

  // Shows every URL in its widget and runs frames until all are shown and every cache file is
  // written.
  Run showAll(const std::vector<std::string>& urls) {
    Run run;
    for (RawImage* widget : widgets)
      widget->texture = nullptr;
    const double start = threadCpuMs();
    for (std::size_t i = 0; i < urls.size(); ++i)
      caller->startRoutine(api->GetImageForObject(widgets[i], urls[i], 0));
    // Starting the routines is part of the frame that starts them (a page's update).
    run.mainMs += threadCpuMs() - start;
    run.maxFrameMs = run.mainMs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const bool allShown = std::all_of(widgets.begin(), widgets.end(),
                                        [](const RawImage* w) { return w->texture != nullptr; });
      const bool allCached = std::all_of(urls.begin(), urls.end(), [&](const std::string& url) {
        return scene.dataDirectory().exists(MyApi::cacheFileName(url));
      });
      if (allShown && allCached && scene.http().inFlight() == 0) {
        run.shown = true;
        break;
      }
      const double frameStart = threadCpuMs();
      scene.runFrame();
      const double frameMs = threadCpuMs() - frameStart;
      run.mainMs += frameMs;
      run.maxFrameMs = std::max(run.maxFrameMs, frameMs);
      ++run.frames;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return run;
  }

  TemporaryDirectory folder;
  Scene scene;
  MyApi* api = nullptr;
  PictureCaller* caller = nullptr;
  std::vector<RawImage*> widgets;
};

void report(benchmark::State& state, const std::vector<Run>& runs) {
  double mainMs = 0.0;
  double maxFrameMs = 0.0;
  double frames = 0.0;
  for (const Run& run : runs) {
    mainMs += run.mainMs;
    maxFrameMs = std::max(maxFrameMs, run.maxFrameMs);
    frames += run.frames;
  }
  const double count = static_cast<double>(std::max<std::size_t>(runs.size(), 1));
  state.counters["main_ms_per_picture"] = mainMs / count / kPictures;
  state.counters["max_frame_ms"] = maxFrameMs;
  state.counters["frames"] = frames / count;
}

void FromCacheFiles(benchmark::State& state) {
  CacheScene cache;
  std::vector<std::string> urls;
  for (int i = 0; i < kPictures; ++i) {
    urls.push_back("https://media.example.org/articles/chair-" + std::to_string(i) + ".jpg");
    const std::vector<std::uint8_t> jpeg =
        encodeJpeg(detailedPicture(static_cast<unsigned>(i)), MyApi::kCacheJpegQuality);
    cache.scene.dataDirectory().writeFileAtomic(MyApi::cacheFileName(urls.back()), jpeg);
  }
  std::vector<Run> runs;
  for (auto _ : state) {
    runs.push_back(cache.showAll(urls));
    if (!runs.back().shown) {
      state.SkipWithError("the pictures did not show");
      return;
    }
  }
  report(state, runs);
}
BENCHMARK(FromCacheFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void FromDownloads(benchmark::State& state) {
  testing::TestHttpServer server;
  std::vector<std::string> bodies;
  for (int i = 0; i < kPictures; ++i) {
    const std::vector<std::uint8_t> png = encodePng(detailedPicture(static_cast<unsigned>(i)));
    bodies.emplace_back(png.begin(), png.end());
  }
  std::vector<Run> runs;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Fresh URLs each round: a URL shown before would come from its cache file.
    std::vector<std::string> urls;
    for (int i = 0; i < kPictures; ++i) {
      const std::string path = "/r" + std::to_string(round) + "/p" + std::to_string(i) + ".png";
      server.route(path, testing::TestHttpResponse::text(200, bodies[std::size_t(i)]));
      urls.push_back(server.url(path));
    }
    ++round;
    CacheScene cache;
    state.ResumeTiming();
    runs.push_back(cache.showAll(urls));
    if (!runs.back().shown) {
      state.SkipWithError("the pictures did not show");
      return;
    }
  }
  report(state, runs);
}
BENCHMARK(FromDownloads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace habitaro
