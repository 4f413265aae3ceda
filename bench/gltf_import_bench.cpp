// Main-thread time a model load costs per frame. The import parses, decodes the pictures and
// makes the meshes on workers, and builds the scene objects in slices; the frame loop goes on
// meanwhile. Each iteration loads one model into a fresh scene and builds it, a frame at a time,
// timing every Scene::runFrame on the main thread.
//
//   LoadAndBuildLargestSample   the largest GLB of the shared sample models (HABITARO_MODELS, or
//                               ../shared/models beside the source tree)
//   LoadAndBuildLargeFurniture  a generated piece of 32 meshes of 12,800 triangles each and four
//                               2048x2048 pictures (what the loader's limits allow): three JPEGs
//                               with restart markers, as we write them, so they decode in
//                               strips, and one PNG
//   BuildLargeHierarchy         a model of 60,000 nodes with a renderer each, already parsed: the
//                               object building alone
//
// Counters: max_frame_ms is the most main-thread CPU time one frame took over all iterations;
// budget_ratio is that over the 4 ms a frame may spend on a loading model (under 1 meets it);
// max_frame_wall_ms is the longest frame by the wall clock (on a busy machine it includes time
// the thread was not running); frames is the frames per load.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gltf/glb_writer.h"
#include "platform/gltf/gltf_import.h"
#include "platform/image/picture_codec.h"
#include "platform/jobs/job_pool.h"  // pool
#include "platform/scene.h"

namespace habitaro {
namespace {

constexpr double kBudgetMs = 4.0;

std::filesystem::path modelsFolder() {
  if (const char* set = std::getenv("HABITARO_MODELS")) return set;
  return std::filesystem::path(HABITARO_SOURCE_DIR) / ".." / "shared" / "models";
}

std::vector<std::uint8_t> largestSample(std::string& name) {
  std::filesystem::path largest;
  std::uintmax_t largestSize = 0;
  std::error_code failure;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(modelsFolder(), failure)) {
    if (entry.path().extension() != ".glb" || !entry.is_regular_file()) continue;
    if (entry.file_size() > largestSize) {
      largestSize = entry.file_size();
      largest = entry.path();
    }
  }
  name = largest.filename().string();
  std::ifstream file(largest, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct FrameTimes {
  double maxMs = 0.0;      // main-thread CPU time
  double maxWallMs = 0.0;  // wall time, with whatever else the machine ran meanwhile
  int frames = 0;
};

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Runs frames until the routine ends, timing each. A short sleep stands for the rest of a real
// frame, in which the workers go on.
void runTimed(Scene& scene, Component& owner, Routine routine, FrameTimes& times) {
  RoutineHandle handle = owner.startRoutine(std::move(routine));
  while (handle.running()) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs();
    scene.runFrame();
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    times.maxMs = std::max(times.maxMs, threadCpuMs() - cpuStart);
    times.maxWallMs = std::max(times.maxWallMs, wall.count());
    ++times.frames;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

template <class Load>
void loadAndBuild(benchmark::State& state, Load load) {
  FrameTimes times;
  int loads = 0;
  JobPool pool;  // pool: the app's, made before the scene as the app host does
  for (auto _ : state) {
    Scene scene;
    scene.lendJobs(pool);  // pool
    GameObject& holder = scene.createObject("holder");
    Component& owner = holder.addComponent<Component>();
    GltfImport import(scene);
    runTimed(scene, owner, load(import), times);
    if (import.state() != GltfImport::State::Loaded) {
      state.SkipWithError(("load failed: " + import.error()).c_str());
      return;
    }
    runTimed(scene, owner, import.instantiateMainScene(scene.createObject("model", &holder)),
             times);
    ++loads;
  }
  state.counters["max_frame_ms"] = times.maxMs;
  state.counters["max_frame_wall_ms"] = times.maxWallMs;
  state.counters["budget_ratio"] = times.maxMs / kBudgetMs;
  state.counters["frames"] = loads ? static_cast<double>(times.frames) / loads : 0.0;
}

void LoadAndBuildLargestSample(benchmark::State& state) {
  std::string name;
  const std::vector<std::uint8_t> bytes = largestSample(name);
  if (bytes.empty()) {
    state.SkipWithError("no sample models found");
    return;
  }
  state.SetLabel(name);
  loadAndBuild(state, [&](GltfImport& import) { return import.load(bytes); });
}
BENCHMARK(LoadAndBuildLargestSample)->Unit(benchmark::kMillisecond)->UseRealTime();

// A grid of 80 x 80 quads (12,800 triangles) with normals and uvs, offset by `index`.
nlohmann::json gridPrimitive(GlbWriter& writer, int index, int material) {
  constexpr int kCells = 80;
  std::vector<glm::vec3> positions, normals;
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> indices;
  for (int y = 0; y <= kCells; ++y) {
    for (int x = 0; x <= kCells; ++x) {
      const float u = static_cast<float>(x) / kCells;
      const float v = static_cast<float>(y) / kCells;
      positions.emplace_back(u + static_cast<float>(index % 8), v + static_cast<float>(index / 8),
                             0.05f * std::sin(u * 20.0f));
      normals.emplace_back(0.0f, 0.0f, 1.0f);
      uvs.emplace_back(u, v);
    }
  }
  for (int y = 0; y < kCells; ++y) {
    for (int x = 0; x < kCells; ++x) {
      const auto a = static_cast<std::uint32_t>(y * (kCells + 1) + x);
      const auto b = a + kCells + 1;
      indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
  return {{"attributes",
           {{"POSITION", writer.addFloats(positions)},
            {"NORMAL", writer.addFloats(normals)},
            {"TEXCOORD_0", writer.addFloats(uvs)}}},
          {"indices", writer.addIndices(indices)},
          {"material", material}};
}

Texture noisyPicture(int side, unsigned seed) {
  Texture picture{side, side, std::vector<std::uint8_t>(std::size_t(side) * side * 4), ""};
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < picture.rgba.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    const std::size_t pixel = i / 4;
    picture.rgba[i] = static_cast<std::uint8_t>((pixel % side) / 8 + (pixel / side) / 8 +
                                                (state >> 28) + (i % 4 == 3 ? 255 : 0));
  }
  return picture;
}

std::vector<std::uint8_t> largeFurniture() {
  GlbWriter writer;
  constexpr int kSide = 2048;
  for (int i = 0; i < 4; ++i) {
    const Texture picture = noisyPicture(kSide, static_cast<unsigned>(i));
    const bool jpeg = i < 3;
    const std::vector<std::uint8_t> encoded = jpeg ? encodeJpeg(picture, 100) : encodePng(picture);
    writer.json()["images"].push_back(
        {{"bufferView", writer.addView(encoded)}, {"mimeType", jpeg ? "image/jpeg" : "image/png"}});
    writer.json()["textures"].push_back({{"source", i}});
    writer.json()["materials"].push_back(
        {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", i}}}}}});
  }
  for (int i = 0; i < 32; ++i)
    writer.addMesh(gridPrimitive(writer, i, i % 4));
  return writer.glb();
}

void LoadAndBuildLargeFurniture(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = largeFurniture();
  state.SetLabel(std::to_string(bytes.size() >> 20) + " MiB");
  loadAndBuild(state, [&](GltfImport& import) { return import.load(bytes); });
}
BENCHMARK(LoadAndBuildLargeFurniture)->Unit(benchmark::kMillisecond)->UseRealTime();

gltf::ModelData largeHierarchy() {
  gltf::ModelData model;
  gltf::PrimitiveData tile;
  tile.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  tile.indices = {0, 1, 2};
  model.meshes.push_back({"tile", {tile}, {}});
  constexpr int kNodes = 60'000;
  model.nodes.resize(kNodes + 1);
  model.nodes[0].name = "root";
  for (int i = 1; i <= kNodes; ++i) {
    model.nodes[0].children.push_back(i);
    model.nodes[static_cast<std::size_t>(i)].parent = 0;
    model.nodes[static_cast<std::size_t>(i)].mesh = 0;
    model.nodes[static_cast<std::size_t>(i)].translation = {i % 100, i / 100, 0};
  }
  model.scenes = {{"grid", {0}}};
  model.defaultScene = 0;
  return model;
}

void BuildLargeHierarchy(benchmark::State& state) {
  const gltf::ModelData model = largeHierarchy();
  loadAndBuild(state, [&](GltfImport& import) { return import.loadModel(model); });
}
BENCHMARK(BuildLargeHierarchy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace habitaro
