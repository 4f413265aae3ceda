// Cost of the picture codec on the picture cache's files, against its named peer stb_image decoding
// the very same bytes.
//
//   CacheJpegDecode     decodePicture of a 1024x1024 JPEG written as the cache writes it
//                       (encodeJpeg, quality 100, so 4:4:4): a cache hit
//   PeerStbJpegDecode   stbi_load_from_memory of the same file to RGBA; it leaves the rows top to
//                       bottom, so it does a little less than the texture needs
//   CacheJpegEncode     encodeJpeg at quality 100 of the 1024x1024 picture: a cache write
//   PngDecode           decodePicture of a 1024x1024 RGBA PNG written by encodePng
//   PeerStbPngDecode    stbi_load_from_memory of the same PNG to RGBA
//   CacheHitFromFile    MyApi::GetTextureFromCache of that JPEG from the cache folder with nothing
//                       kept decoded: the file's existence test, read and decode (a first hit)
//   CacheHitKept        the same call once the picture is kept decoded (every later hit)
//   PeerStbFromFile     stbi_load of the same file from the same folder
//
// The picture is gradients with noise and a varying alpha, so neither format meets flat areas.
// Before timing, each peer's pixels are compared with ours; a decode that disagrees is reported
// as an error instead of a time. Time is per picture, in real time (a large cache file decodes in
// strips as jobs of a pool); "bytes_per_second" counts the file's bytes.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "backend/my_api.h"
#include "platform/data_dir.h"
#include "platform/image/picture_codec.h"
#include "platform/jobs/job_pool.h"
#include "platform/scene.h"
#include "platform/temporary_directory.h"

namespace habitaro {
namespace {

constexpr int kSide = 1024;

Texture detailedPicture() {
  Texture picture{kSide, kSide, std::vector<std::uint8_t>(std::size_t{kSide} * kSide * 4), ""};
  std::minstd_rand random(2024);
  std::uniform_int_distribution<int> noise(-12, 12);
  const auto channel = [&](int value) {
    return static_cast<std::uint8_t>(std::clamp(value + noise(random), 0, 255));
  };
  for (int row = 0; row < kSide; ++row) {
    for (int x = 0; x < kSide; ++x) {
      std::uint8_t* pixel =
          &picture.rgba[(static_cast<std::size_t>(row) * kSide + static_cast<std::size_t>(x)) * 4];
      pixel[0] = channel(x / 4);
      pixel[1] = channel(row / 4);
      pixel[2] = channel(128 + (x - row) / 16);
      pixel[3] = static_cast<std::uint8_t>((x + row) / 8);
    }
  }
  return picture;
}

const Texture& picture() {
  static const Texture kPicture = detailedPicture();
  return kPicture;
}

const std::vector<std::uint8_t>& cacheJpeg() {
  static const std::vector<std::uint8_t> kFile = encodeJpeg(picture(), MyApi::kCacheJpegQuality);
  return kFile;
}

const std::vector<std::uint8_t>& png() {
  static const std::vector<std::uint8_t> kFile = encodePng(picture());
  return kFile;
}

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
using StbPixels = std::unique_ptr<stbi_uc, StbFree>;

StbPixels stbDecode(const std::vector<std::uint8_t>& file, int& width, int& height) {
  int channels = 0;
  return StbPixels(stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width,
                                         &height, &channels, 4));
}

// The largest difference of any channel between our texture and stb's top-to-bottom pixels, or
// nullopt when either decode failed or the sizes differ.
std::optional<int> largestDifference(const std::vector<std::uint8_t>& file) {
  const std::optional<Texture> ours = decodePicture(file);
  int width = 0;
  int height = 0;
  const StbPixels theirs = stbDecode(file, width, height);
  if (!ours || !theirs || width != ours->width || height != ours->height) return std::nullopt;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  int largest = 0;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* mine = ours->rgba.data() + static_cast<std::size_t>(row) * rowBytes;
    const stbi_uc* peer = theirs.get() + static_cast<std::size_t>(height - 1 - row) * rowBytes;
    for (std::size_t i = 0; i < rowBytes; ++i)
      largest = std::max(largest, std::abs(int{mine[i]} - int{peer[i]}));
  }
  return largest;
}

// Two correct JPEG decoders may round their colour conversion and inverse DCT differently by a
// step or two; PNG is lossless, so there they must agree exactly.
bool decodersAgree(benchmark::State& state, const std::vector<std::uint8_t>& file,
                   int allowedDifference) {
  const std::optional<int> difference = largestDifference(file);
  if (!difference || *difference > allowedDifference) {
    state.SkipWithError(difference ? ("decoders differ by " + std::to_string(*difference)).c_str()
                                   : "a decoder failed");
    return false;
  }
  state.counters["largest_difference"] = *difference;
  return true;
}

constexpr int kJpegDecodersDiffer = 3;

void setBytes(benchmark::State& state, const std::vector<std::uint8_t>& file) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

// Our decoder and stb_image on the same file, once both were seen to agree on its pixels. Ours
// has a pool of workers, as the cache's decodes do.
void decodeOurs(benchmark::State& state, const std::vector<std::uint8_t>& file, int allowed) {
  if (!decodersAgree(state, file, allowed)) return;
  JobPool pool;
  for (auto _ : state) {
    std::optional<Texture> decoded = decodePicture(file, nullptr, {}, 0, {&pool});
    benchmark::DoNotOptimize(decoded);
  }
  setBytes(state, file);
}

void decodeStb(benchmark::State& state, const std::vector<std::uint8_t>& file, int allowed) {
  if (!decodersAgree(state, file, allowed)) return;
  for (auto _ : state) {
    int width = 0;
    int height = 0;
    StbPixels decoded = stbDecode(file, width, height);
    benchmark::DoNotOptimize(decoded);
  }
  setBytes(state, file);
}

void CacheJpegDecode(benchmark::State& state) {
  decodeOurs(state, cacheJpeg(), kJpegDecodersDiffer);
}
BENCHMARK(CacheJpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void PeerStbJpegDecode(benchmark::State& state) {
  decodeStb(state, cacheJpeg(), kJpegDecodersDiffer);
}
BENCHMARK(PeerStbJpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void CacheJpegEncode(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::uint8_t> file = encodeJpeg(picture(), MyApi::kCacheJpegQuality);
    benchmark::DoNotOptimize(file);
  }
  state.counters["file_bytes"] = static_cast<double>(cacheJpeg().size());
}
BENCHMARK(CacheJpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void PngDecode(benchmark::State& state) {
  decodeOurs(state, png(), 0);
}
BENCHMARK(PngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void PeerStbPngDecode(benchmark::State& state) {
  decodeStb(state, png(), 0);
}
BENCHMARK(PeerStbPngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scene with a data folder and MyApi, the cache JPEG stored for one URL.
struct CacheScene {
  explicit CacheScene(std::size_t memoryBudget) {
    scene.setDataDirectory(std::make_unique<DataDirectory>(folder.path()));
    api = &scene.createObject("MyApi").addComponent<MyApi>();
    api->pictureMemoryBudgetBytes = memoryBudget;
    const std::string name = MyApi::cacheFileName(kUrl);
    scene.dataDirectory().writeFileAtomic(name, cacheJpeg());
    path = folder.path() / name;
  }
  static constexpr const char* kUrl = "https://media.example.org/articles/armchair-1.jpg";
  TemporaryDirectory folder;
  Scene scene;
  MyApi* api = nullptr;
  std::filesystem::path path;
};

void cacheHit(benchmark::State& state, std::size_t memoryBudget) {
  CacheScene cache(memoryBudget);
  if (!cache.api->GetTextureFromCache(CacheScene::kUrl)) {
    state.SkipWithError("the cache file did not read back");
    return;
  }
  for (auto _ : state) {
    std::shared_ptr<const Texture> shown = cache.api->GetTextureFromCache(CacheScene::kUrl);
    benchmark::DoNotOptimize(shown);
  }
}

void CacheHitFromFile(benchmark::State& state) {
  cacheHit(state, 0);
}
BENCHMARK(CacheHitFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void CacheHitKept(benchmark::State& state) {
  cacheHit(state, std::size_t{64} << 20);
}
BENCHMARK(CacheHitKept)->Unit(benchmark::kMillisecond)->UseRealTime();

void PeerStbFromFile(benchmark::State& state) {
  CacheScene cache(0);
  for (auto _ : state) {
    int width = 0;
    int height = 0;
    int channels = 0;
    StbPixels decoded(stbi_load(cache.path.c_str(), &width, &height, &channels, 4));
    if (!decoded) state.SkipWithError("stb could not read the cache file");
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(PeerStbFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace habitaro
