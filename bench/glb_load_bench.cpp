// GLB loading against the two peer loaders, on the sample files beside the tree
// (../shared/models) and on generated furniture-sized models, in the same run:
//
//   Geometry/<file>/Ours        parseGlb: container, JSON, every accessor decoded to floats
//   Geometry/<file>/Tinygltf    the peer's LoadBinaryFromMemory with an image loader that does
//                               nothing (its accessors stay raw bytes: it does less than we do)
//   Geometry/<file>/Assimp      the second peer's ReadFileFromMemory, no post-processing
//   Whole/<file>/Ours           loadGlb: the same and every picture decoded (as jobs of a pool)
//   Whole/<file>/OursOneThread  the same on the calling thread alone: what the decoders cost,
//                               apart from how soon a busy machine runs the workers
//   Whole/<file>/Tinygltf       the peer with its own (stb_image) picture loader
//   Summary                     geometric means over the files all three load of the peers'
//                               time over ours: the counters geometry_vs_tinygltf,
//                               geometry_vs_assimp and whole_vs_tinygltf
//
// Only files that every loader accepts are timed (the README's table and a trial load decide).
// HABITARO_BENCH_MODELS=FOLDER adds the GLB files of FOLDER (the reference backend's models, say).

#include <assimp/scene.h>
#include <tiny_gltf.h>
#include <assimp/Importer.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gltf/glb_loader.h"
#include "support/glb_writer.h"
#include "support/shared_models.h"

namespace habitaro {
namespace {

struct Sample {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
  return true;
}

bool loadOurs(const std::vector<std::uint8_t>& bytes) {
  return gltf::parseGlb(bytes).ok();
}

bool loadOursWhole(const std::vector<std::uint8_t>& bytes, JobPool& jobs) {
  return gltf::loadGlb(bytes, {}, 0, {.jobs = &jobs}).ok();
}

bool loadOursWholeOneThread(const std::vector<std::uint8_t>& bytes) {
  return gltf::loadGlb(bytes, {}, 1).ok();
}

bool loadTinygltf(const std::vector<std::uint8_t>& bytes, bool pictures) {
  tinygltf::TinyGLTF loader;
  if (!pictures) loader.SetImageLoader(skipImage, nullptr);
  tinygltf::Model model;
  std::string error, warning;
  const bool ok = loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                              static_cast<unsigned>(bytes.size()));
  benchmark::DoNotOptimize(model.meshes.data());
  return ok;
}

bool loadAssimp(const std::vector<std::uint8_t>& bytes) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "glb");
  benchmark::DoNotOptimize(scene);
  return scene != nullptr;
}

using Loader = std::function<bool(const std::vector<std::uint8_t>&)>;

struct Peers {
  // The workers a whole load decodes its pictures on, as the app's pool.
  std::shared_ptr<JobPool> jobs = std::make_shared<JobPool>();
  Loader ours = loadOurs;
  Loader oursWhole = [jobs = jobs](const auto& bytes) { return loadOursWhole(bytes, *jobs); };
  Loader oursWholeOneThread = loadOursWholeOneThread;
  Loader tinygltf = [](const auto& bytes) { return loadTinygltf(bytes, false); };
  Loader tinygltfWhole = [](const auto& bytes) { return loadTinygltf(bytes, true); };
  Loader assimp = loadAssimp;
};

std::vector<Sample> samples() {
  std::vector<Sample> all;
  for (const auto& model : testing::sharedModels(HABITARO_SOURCE_DIR)) {
    if (model.negative || !model.tinygltfLoads || !model.assimpLoads) continue;
    all.push_back({model.name, testing::readFileBytes(model.file)});
  }
  // More models, the reference backend's say, from a folder named in the environment.
  if (const char* folder = std::getenv("HABITARO_BENCH_MODELS")) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".glb") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      all.push_back({file.filename().string(), testing::readFileBytes(file)});
    }
  }
  // Furniture as the backend serves it: a few parts, 10k to 150k triangles, a 1024 px texture.
  for (const int triangles : {10'000, 50'000, 150'000}) {
    all.push_back({"generated-" + std::to_string(triangles / 1000) + "k",
                   testing::makeFurnitureModel(triangles, 6, 1024)});
  }
  Peers peers;
  std::erase_if(all, [&](const Sample& s) {
    return !peers.ours(s.bytes) || !peers.tinygltf(s.bytes) || !peers.assimp(s.bytes);
  });
  return all;
}

const std::vector<Sample>& cachedSamples() {
  static const std::vector<Sample> kSamples = samples();
  return kSamples;
}

// The median of enough runs to fill about a fifth of a second, in seconds.
double medianSeconds(const Loader& load, const std::vector<std::uint8_t>& bytes) {
  std::vector<double> times;
  double total = 0;
  while ((total < 0.2 && times.size() < 200) || times.size() < 5) {
    const auto start = std::chrono::steady_clock::now();
    load(bytes);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times.push_back(seconds);
    total += seconds;
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void timeLoad(benchmark::State& state, const Loader& load, const std::vector<std::uint8_t>& bytes) {
  for (auto _ : state) {
    if (!load(bytes)) state.SkipWithError("the loader refused the file");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void summary(benchmark::State& state) {
  Peers peers;
  double geometryTinygltf = 0, geometryAssimp = 0, wholeTinygltf = 0;
  const auto& all = cachedSamples();
  for (auto _ : state) {
    geometryTinygltf = geometryAssimp = wholeTinygltf = 0;
    for (const Sample& sample : all) {
      const double ours = medianSeconds(peers.ours, sample.bytes);
      const double oursWhole = medianSeconds(peers.oursWhole, sample.bytes);
      geometryTinygltf += std::log(medianSeconds(peers.tinygltf, sample.bytes) / ours);
      geometryAssimp += std::log(medianSeconds(peers.assimp, sample.bytes) / ours);
      wholeTinygltf += std::log(medianSeconds(peers.tinygltfWhole, sample.bytes) / oursWhole);
    }
  }
  const double n = static_cast<double>(all.size());
  state.counters["files"] = n;
  state.counters["geometry_vs_tinygltf"] = std::exp(geometryTinygltf / n);
  state.counters["geometry_vs_assimp"] = std::exp(geometryAssimp / n);
  state.counters["whole_vs_tinygltf"] = std::exp(wholeTinygltf / n);
}

const bool kRegistered = [] {
  static const Peers peers;
  for (const Sample& sample : cachedSamples()) {
    const std::vector<std::uint8_t>* bytes = &sample.bytes;
    const auto add = [&](const std::string& name, const Loader& load) {
      benchmark::RegisterBenchmark(
          name.c_str(), [bytes, &load](benchmark::State& state) { timeLoad(state, load, *bytes); })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
    };
    add("Geometry/" + sample.name + "/Ours", peers.ours);
    add("Geometry/" + sample.name + "/Tinygltf", peers.tinygltf);
    add("Geometry/" + sample.name + "/Assimp", peers.assimp);
    add("Whole/" + sample.name + "/Ours", peers.oursWhole);
    add("Whole/" + sample.name + "/OursOneThread", peers.oursWholeOneThread);
    add("Whole/" + sample.name + "/Tinygltf", peers.tinygltfWhole);
  }
  benchmark::RegisterBenchmark("Summary", summary)->Iterations(1)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace habitaro
