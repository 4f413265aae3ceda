// Cost of KTX2 textures against PNG pictures, and what they take on the GPU.
//
//   Etc1sToEtc2/2048      reading bench/data/etc1s_2048.ktx2 (a 2048x2048 ETC1S picture made by
//                         the encoder from a synthetic picture of gradients and shapes) and
//                         transcoding its level to ETC2 blocks, what a model load does per texture
//   Etc1sWithAlphaToEtc2/64  the tests' 64x64 ETC1S sample with alpha to ETC2 with EAC alpha, for
//                         its `gpu_fraction`
//   Etc1sToRgba8/2048     the same file to RGBA8 texels (the CPU path)
//   PngDecode/2048        decodePicture (our PNG decoder, its fast path) of the same picture: the
//                         ETC1S file's texels written as an RGBA PNG by encodePng
//
// Etc1sToEtc2 reports `png_ratio`, its time over PngDecode's (measured in the same run, best of
// five decodes); the goal is at most 0.2. `gpu_bytes` is what the texture takes on the GPU with
// its mipmaps as our upload makes them (ETC2 blocks, or RGBA8 with a full chain for the PNG), and
// `gpu_fraction` the ETC2 figure over the RGBA8 one: the goal is an eighth without alpha (a
// quarter with it). `level0_fraction` is the same for the largest level alone.
//
//   ModelLoad/<file>      loadGlb of a model, its pictures decoded (PNG to RGBA8, KTX2 to ETC2
//                         blocks) on one thread; `texture_gpu_bytes` is what its pictures take on
//                         the GPU as the renderer uploads them (RGBA8 with a full mipmap chain, or
//                         the blocks with the file's levels). The models are the GLB files of
//                         HABITARO_BENCH_KTX2_MODELS=DIR, or else the two small quads of
//                         tests/data/ktx2. A furniture model before and after compressing its
//                         textures: bench/ktx2_compress_glb.py ENCODER IN.glb OUT.glb.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gltf/glb_loader.h"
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

// The picture the ETC1S file was encoded from, made here as the script that made it did (the
// same arithmetic in double precision), and written as an RGB-with-alpha PNG by encodePng.
const std::vector<std::uint8_t>& sourcePng() {
  static const std::vector<std::uint8_t> png = [] {
    constexpr int kSide = 2048;
    Texture picture{kSide, kSide, std::vector<std::uint8_t>(std::size_t{kSide} * kSide * 4), ""};
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const double u = double(x) / kSide;
        const double v = double(y) / kSide;
        int r = int(255 * u);
        int g = int(255 * v);
        int b = int(128 + 100 * std::sin(6.28 * (u + v)));
        const double cx = u - 0.35;
        const double cy = v - 0.6;
        if (cx * cx + cy * cy < 0.04) r = 240, g = 200, b = 40;
        if (0.6 < u && u < 0.85 && 0.15 < v && v < 0.4) r = 30, g = 60, b = 200;
        // Texture rows run bottom to top.
        std::uint8_t* texel = &picture.rgba[(std::size_t(kSide - 1 - y) * kSide + x) * 4];
        texel[0] = std::uint8_t(r);
        texel[1] = std::uint8_t(g);
        texel[2] = std::uint8_t(b);
        texel[3] = 255;
      }
    }
    return encodePng(picture);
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
  const auto start = std::chrono::steady_clock::now();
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
  const double each =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["png_ratio"] = each / bestPngDecodeSeconds();
  const std::uint64_t rgba = gltf::mipmappedPictureBytes(blocks->width(), blocks->height());
  state.counters["gpu_bytes"] = static_cast<double>(blocks->bytes());
  state.counters["rgba8_gpu_bytes"] = static_cast<double>(rgba);
  state.counters["gpu_fraction"] = static_cast<double>(blocks->bytes()) / static_cast<double>(rgba);
  state.counters["level0_fraction"] = static_cast<double>(blocks->levels[0].blocks.size()) /
                                      (static_cast<double>(blocks->width()) * blocks->height() * 4);
}
BENCHMARK(Etc1sToEtc2)->Name("Etc1sToEtc2/2048")->Unit(benchmark::kMillisecond)->UseRealTime();

// The 64x64 sample with alpha of the tests: ETC2 with EAC alpha against RGBA8.
void Etc1sWithAlphaToEtc2(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes =
      readFile(std::filesystem::path(HABITARO_SOURCE_DIR) / "tests/data/ktx2/etc1s_rgba.ktx2");
  std::string error;
  std::optional<CompressedTexture> blocks;
  for (auto _ : state) {
    const std::optional<ktx2::File> file = ktx2::read(bytes, kLimits, error);
    if (!file) break;
    blocks = ktx2::transcodeToEtc2(*file, error);
    benchmark::DoNotOptimize(blocks);
  }
  if (!blocks || blocks->format != BlockFormat::Etc2Rgba) {
    state.SkipWithError(("no ETC2 blocks with alpha: " + error).c_str());
    return;
  }
  const std::uint64_t rgba = gltf::mipmappedPictureBytes(blocks->width(), blocks->height());
  state.counters["gpu_bytes"] = static_cast<double>(blocks->bytes());
  state.counters["gpu_fraction"] = static_cast<double>(blocks->bytes()) / static_cast<double>(rgba);
  state.counters["level0_fraction"] = static_cast<double>(blocks->levels[0].blocks.size()) /
                                      (static_cast<double>(blocks->width()) * blocks->height() * 4);
}
BENCHMARK(Etc1sWithAlphaToEtc2)->Name("Etc1sWithAlphaToEtc2/64")->Unit(benchmark::kMicrosecond);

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

void SourcePngDecode(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(decodePicture(sourcePng()));
  state.counters["file_bytes"] = static_cast<double>(sourcePng().size());
}
BENCHMARK(SourcePngDecode)
    ->Name("SourcePngDecode/2048")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void ModelLoad(benchmark::State& state, const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = readFile(path);
  std::uint64_t textureBytes = 0;
  for (auto _ : state) {
    Result<gltf::ModelData> model = gltf::loadGlb(bytes, {}, 1);
    if (!model.ok()) {
      state.SkipWithError(model.error().c_str());
      return;
    }
    textureBytes = 0;
    std::set<const void*> counted;
    for (const gltf::ImageData& image : model->images) {
      if (image.picture && counted.insert(image.picture.get()).second) {
        textureBytes += gltf::mipmappedPictureBytes(image.picture->width, image.picture->height);
      } else if (image.compressed && counted.insert(image.compressed.get()).second) {
        textureBytes += image.compressed->bytes();
      }
    }
  }
  state.counters["texture_gpu_bytes"] = static_cast<double>(textureBytes);
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

const bool kModelsRegistered = [] {
  std::vector<std::filesystem::path> files;
  if (const char* folder = std::getenv("HABITARO_BENCH_KTX2_MODELS")) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".glb") files.push_back(entry.path());
    }
  } else {
    const auto data = std::filesystem::path(HABITARO_SOURCE_DIR) / "tests/data/ktx2";
    files = {data / "quad_png.glb", data / "quad_basisu.glb"};
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    benchmark::RegisterBenchmark(("ModelLoad/" + file.filename().string()).c_str(), ModelLoad, file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
}  // namespace habitaro
