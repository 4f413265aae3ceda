// Cost of KTX2 textures against PNG pictures, and what they take on the GPU.
//
//   Etc1sToEtc2/2048      reading bench/data/etc1s_2048.ktx2 (a 2048x2048 ETC1S picture made by
//                         the encoder from a synthetic picture of gradients and shapes) and
//                         transcoding its level to ETC2 blocks, what a model load does per texture
//   Etc1sToRgba8/2048     the same file to RGBA8 texels (the CPU path)
//   PngDecode/2048        decodePicture (our PNG decoder, its fast path) of the same picture: the
//                         ETC1S file's texels written as an RGBA PNG by encodePng
//
// Etc1sToEtc2 reports `png_ratio`, its time over PngDecode's (measured in the same run, best of
// five decodes); the goal is at most 0.2. `gpu_bytes` is what the texture takes on the GPU with
// its mipmaps as our upload makes them (ETC2 blocks, or RGBA8 with a full chain for the PNG), and
// `gpu_fraction` the ETC2 figure over the RGBA8 one: the goal is an eighth without alpha (a
// quarter with it). `level0_fraction` is the same for the largest level alone.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gltf/picture_decoding.h"
#include "platform/image/ktx2_reader.h"
#include "platform/image/ktx2_transcode.h"
#include "platform/image/picture_codec.h"

namespace habitaro {
namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<std::uint8_t>& etc1sFile() {
  static const std::vector<std::uint8_t> bytes =
      readFile(std::filesystem::path(HABITARO_SOURCE_DIR) / "bench/data/etc1s_2048.ktx2");
  return bytes;
}

const ktx2::Limits kLimits{8192, 1ull << 30};

const std::vector<std::uint8_t>& pngOfTheSamePicture() {
  static const std::vector<std::uint8_t> png = [] {
    std::string error;
    const std::optional<ktx2::File> file = ktx2::read(etc1sFile(), kLimits, error);
    if (!file) return std::vector<std::uint8_t>{};
    const std::optional<Texture> texels = ktx2::transcodeToRgba(*file, error);
    return texels ? encodePng(*texels) : std::vector<std::uint8_t>{};
  }();
  return png;
}

double bestPngDecodeSeconds() {
  static const double best = [] {
    double fastest = 1e9;
    for (int i = 0; i < 5; ++i) {
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(decodePicture(pngOfTheSamePicture()));
      fastest = std::min(
          fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return fastest;
  }();
  return best;
}

void Etc1sToEtc2(benchmark::State& state) {
  std::string error;
  std::optional<CompressedTexture> blocks;
  for (auto _ : state) {
    const std::optional<ktx2::File> file = ktx2::read(etc1sFile(), kLimits, error);
    if (!file) break;
    blocks = ktx2::transcodeToEtc2(*file, error);
    benchmark::DoNotOptimize(blocks);
  }
  if (!blocks) {
    state.SkipWithError(("no ETC2 blocks: " + error).c_str());
    return;
  }
  const double png = bestPngDecodeSeconds();
  state.counters["png_ratio"] = benchmark::Counter(
      1.0 / png, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const std::uint64_t rgba = gltf::mipmappedPictureBytes(blocks->width(), blocks->height());
  state.counters["gpu_bytes"] = static_cast<double>(blocks->bytes());
  state.counters["rgba8_gpu_bytes"] = static_cast<double>(rgba);
  state.counters["gpu_fraction"] = static_cast<double>(blocks->bytes()) / static_cast<double>(rgba);
  state.counters["level0_fraction"] = static_cast<double>(blocks->levels[0].blocks.size()) /
                                      (static_cast<double>(blocks->width()) * blocks->height() * 4);
}
BENCHMARK(Etc1sToEtc2)->Name("Etc1sToEtc2/2048")->Unit(benchmark::kMillisecond)->UseRealTime();

void Etc1sToRgba8(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    const std::optional<ktx2::File> file = ktx2::read(etc1sFile(), kLimits, error);
    if (!file) break;
    benchmark::DoNotOptimize(ktx2::transcodeToRgba(*file, error));
  }
  if (!error.empty()) state.SkipWithError(error.c_str());
}
BENCHMARK(Etc1sToRgba8)->Name("Etc1sToRgba8/2048")->Unit(benchmark::kMillisecond)->UseRealTime();

void PngDecode(benchmark::State& state) {
  if (pngOfTheSamePicture().empty()) {
    state.SkipWithError("the PNG of the picture could not be made");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(decodePicture(pngOfTheSamePicture()));
  state.counters["gpu_bytes"] = static_cast<double>(gltf::mipmappedPictureBytes(2048, 2048));
}
BENCHMARK(PngDecode)->Name("PngDecode/2048")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace habitaro
