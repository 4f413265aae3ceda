// The resident memory a model costs once it is on the GPU, and what copies of it add, headless on
// the offscreen GLES 3 context (with a software rasteriser the "GPU" copies live in this process
// too: the goal allows 1.2x the GPU data plus 1 MiB for them and the model's own objects).
//
//   ModelMemory/LargestTexturedSample  the largest textured GLB of ../shared/models beside the
//                                      source tree
//   ModelMemory/GeneratedFurniture     a furniture-sized model from the tests' GLB writer (150k
//                                      triangles in 8 parts, a 2048-pixel PNG), so it runs
//                                      everywhere
//   ModelMemory/HostilePictures        a hostile file's pictures (tests/support/hostile_glb.h):
//                                      the peak on their way to the GPU against the allowance
//
// Each loads the model once as a warm-up (the libraries page their code in, the rasteriser
// compiles what uploads need, no later model pays that again), lets it go, then measures three
// more loads, each let go before the next, and reports the one that added most: the resident
// memory before it, after the import is loaded, the model built and every mesh
// and picture uploaded (the import still held, as the app holds its templates), and after 10
// copies of the built model are placed. The camera's culling mask leaves the model out while
// these are measured (the 3D pass uploads what it does not draw as well), because a software
// rasteriser's working memory for drawing a frame is no part of the model and comes and goes with
// the frames; what drawing the model and its copies adds is reported apart. Every figure is read
// after malloc_trim(0), so freed heap goes back to the system first.
//
// Counters: rss_before_mib and rss_after_mib (/proc/self/statm) around the load reported;
// added_mib, their difference;
// gpu_mib (gpu_mesh_mib of it), what the renderer's own tally says its meshes (vertex and index
// buffers) and textures (with mipmaps) hold; ratio = (added - 1 MiB) / gpu, the goal is at most
// 1.2; least_ratio, the same for the load that added least; heap_added_mib and heap_ratio, the
// most heap bytes in use a load added (mallinfo2: what is held, free of the pages the heap keeps
// or reuses, which make the resident figures vary by a few MiB from run to run); cold_added_mib and
// cold_ratio, the same for the warm-up load (one-time costs included); cpu_left_bytes, vertex and
// pixel bytes the model's meshes and materials still hold on the CPU after the upload (0 when
// everything was let go); copies_added_kib, what the 10 copies add to the resident memory;
// copies_gpu_bytes and copies_new_meshes, the GPU bytes and meshes they add, and
// copies_uploaded_bytes, what frames drawing them upload (all 0 when copies share the template's
// data); drawn_mib, what drawing the template and its copies then adds (the rasteriser's frame
// memory).

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include "platform/gltf/glb_loader.h"
#include "platform/gltf/gltf_import.h"
#include "platform/render/headless_renderer.h"
#include "platform/scene.h"
#include "platform/world/mesh_renderer.h"
#include "support/glb_writer.h"
#include "support/hostile_glb.h"
#include "support/sample_models.h"
#include "support/shared_models.h"

namespace habitaro {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kCopies = 10;
constexpr int kRounds = 3;
constexpr int kMaxFrames = 2000;

// Resident bytes of the whole process, after handing freed heap back.
double residentBytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Bytes the heap has handed out and not had back: what is held, whatever pages the heap keeps.
double heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// What the meshes and material pictures under `object` are: each counted once, however many
// renderers share it.
struct Footprint {
  std::set<const Mesh*> meshes;
  std::set<const Texture*> pictures;
  std::size_t cpuBytes = 0;  // vertex, index and pixel bytes still on the CPU
};

template <class T>
std::size_t bytesOf(const std::vector<T>& values) {
  return values.size() * sizeof(T);
}

void gather(const GameObject& object, Footprint& data) {
  for (std::size_t i = 0; i < object.componentCount(); ++i) {
    const auto* renderer = dynamic_cast<const Renderer*>(&object.component(i));
    if (!renderer || !renderer->mesh) continue;
    const Mesh& mesh = *renderer->mesh;
    if (data.meshes.insert(&mesh).second) {
      data.cpuBytes += bytesOf(mesh.positions) + bytesOf(mesh.normals) + bytesOf(mesh.tangents) +
                       bytesOf(mesh.texCoords0) + bytesOf(mesh.texCoords1) + bytesOf(mesh.colors) +
                       bytesOf(mesh.indices);
    }
    for (const auto& material : renderer->sharedMaterials) {
      if (!material) continue;
      for (const char* slot : {"baseColorTexture", "metallicRoughnessTexture", "normalTexture",
                               "occlusionTexture", "emissiveTexture"}) {
        const auto& texture = material->getTexture(slot);
        if (texture && texture->picture && data.pictures.insert(texture->picture.get()).second) {
          data.cpuBytes += texture->picture->rgba.size();
        }
      }
    }
  }
  for (std::size_t i = 0; i < object.childCount(); ++i)
    gather(object.child(i), data);
}

// A scene drawn headless every frame, with a camera and an object to run routines on. The
// renderer is made first so that it goes last, after the scene has given back its GPU copies.
struct Stage {
  Stage() {
    scene.screen().width = 540;
    scene.screen().height = 960;
    renderer.attach(scene);
    camera = &sample_models::lookAt(scene, {0.0f, 1.0f, -3.0f}, {0.0f, 0.5f, 0.0f});
    camera->cullingMask = 0;
    owner = &scene.createObject("Loader").addComponent<Component>();
  }

  void runUntilDone(Routine routine) {
    RoutineHandle handle = owner->startRoutine(std::move(routine));
    for (int frame = 0; handle.running() && frame < 100 * kMaxFrames; ++frame) {
      scene.runFrame();
      // The rest of a real frame, in which the workers go on.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Frames until the 3D pass has every mesh and picture on the GPU; false if it never had.
  bool runUntilUploaded() {
    for (int frame = 0; frame < kMaxFrames; ++frame) {
      scene.runFrame();
      if (world().waitingRenderers == 0 && world().meshBytesOnGpu > 0) return true;
    }
    return false;
  }
  // Frames with everything drawn; the bytes they uploaded.
  std::size_t runDrawn(int frames) {
    camera->cullingMask = ~0u;
    std::size_t uploaded = 0;
    for (int frame = 0; frame < frames; ++frame) {
      scene.runFrame();
      uploaded += world().uploadedBytes;
    }
    return uploaded;
  }
  const WorldStats& world() { return renderer.frame().worldStats(); }
  double gpuBytes() {
    return static_cast<double>(world().meshBytesOnGpu + world().textureBytesOnGpu);
  }

  HeadlessRenderer renderer;
  Scene scene;
  Component* owner = nullptr;
  Camera* camera = nullptr;
};

struct Load {
  std::shared_ptr<GltfImport> import;
  GameObject* model = nullptr;
  std::string error;
};

// Loads, builds and uploads the model. The bytes are moved into the import, as a download's are.
Load loadAndUpload(Stage& stage, std::vector<std::uint8_t> bytes) {
  Load load;
  load.import = std::make_shared<GltfImport>(stage.scene);
  stage.runUntilDone(load.import->load(std::move(bytes)));
  if (load.import->state() != GltfImport::State::Loaded) {
    load.error = "load failed: " + load.import->error();
    return load;
  }
  load.model = &stage.scene.createObject("Model");
  stage.runUntilDone(load.import->instantiateMainScene(*load.model));
  if (!load.import->succeeded()) load.error = "the model has no scene to build";
  if (load.error.empty() && !stage.runUntilUploaded()) load.error = "the upload never finished";
  return load;
}

void release(Stage& stage, Load& load) {
  if (load.model) stage.scene.destroyImmediate(*load.model);
  load.import->dispose();
  load.import.reset();
  // The next frames delete the GL names of what went, and the rasteriser lets go of it once
  // nothing refers to it: frames until the resident memory stays put.
  double resident = residentBytes();
  for (int frame = 0; frame < 50; ++frame) {
    stage.scene.runFrame();
    glFinish();
    const double now = residentBytes();
    if (frame >= 2 && now == resident) break;
    resident = now;
  }
}

template <class MakeBytes>
void measure(benchmark::State& state, const std::string& name, MakeBytes makeBytes) {
  for (auto _ : state) {
    Stage stage;
    stage.scene.runFrame();  // the 3D pass starts: its programs, studio and buffers

    // The warm-up load, whose one-time costs are reported apart.
    const double coldBefore = residentBytes();
    Load cold = loadAndUpload(stage, makeBytes());
    if (!cold.error.empty()) {
      state.SkipWithError(cold.error.c_str());
      return;
    }
    const double coldAdded = residentBytes() - coldBefore;
    const double coldGpu = stage.gpuBytes();
    release(stage, cold);

    // The measured loads: the heap may still hold pages the last one let go of, which the next
    // reuses and so seems to cost less; the largest figure of a few is the one reported.
    double before = 0.0, after = 0.0, added = -1.0, fewest = 0.0, heapAdded = 0.0;
    Load load;
    for (int round = 0; round < kRounds; ++round) {
      if (load.import) release(stage, load);
      const double start = residentBytes();
      const double heapStart = heapInUse();
      load = loadAndUpload(stage, makeBytes());
      if (!load.error.empty()) {
        state.SkipWithError(load.error.c_str());
        return;
      }
      const double end = residentBytes();
      heapAdded = std::max(heapAdded, heapInUse() - heapStart);
      fewest = round == 0 ? end - start : std::min(fewest, end - start);
      if (end - start > added) {
        before = start;
        after = end;
        added = end - start;
      }
    }
    const double gpu = stage.gpuBytes();
    Footprint template_;
    gather(*load.model, template_);

    const double heapBeforeCopies = heapInUse();
    GameObject& placed = stage.scene.createObject("Placed");
    for (int i = 0; i < kCopies; ++i) {
      GameObject& copy = stage.scene.instantiate(*load.model, &placed);
      copy.transform().setLocalPosition({static_cast<float>(i - kCopies / 2), 0.0f, 2.0f});
    }
    stage.scene.runFrame();
    stage.scene.runFrame();
    const double withCopies = residentBytes();
    const double copiesHeap = heapInUse() - heapBeforeCopies;
    const double copiesGpu = stage.gpuBytes() - gpu;
    Footprint all;
    for (std::size_t i = 0; i < stage.scene.rootCount(); ++i)
      gather(stage.scene.root(i), all);
    const std::size_t copiesUploaded = stage.runDrawn(3);
    const double drawn = residentBytes();

    const double ratio = (added - kMiB) / gpu;
    state.counters["rss_before_mib"] = before / kMiB;
    state.counters["rss_after_mib"] = after / kMiB;
    state.counters["added_mib"] = added / kMiB;
    state.counters["gpu_mib"] = gpu / kMiB;
    state.counters["gpu_mesh_mib"] = static_cast<double>(stage.world().meshBytesOnGpu) / kMiB;
    state.counters["ratio"] = ratio;
    state.counters["least_ratio"] = (fewest - kMiB) / gpu;
    state.counters["heap_added_mib"] = heapAdded / kMiB;
    state.counters["heap_ratio"] = (heapAdded - kMiB) / gpu;
    state.counters["cold_added_mib"] = coldAdded / kMiB;
    state.counters["cold_ratio"] = (coldAdded - kMiB) / coldGpu;
    state.counters["cpu_left_bytes"] = static_cast<double>(template_.cpuBytes);
    state.counters["copies_added_kib"] = (withCopies - after) / 1024.0;
    state.counters["copies_heap_kib"] = copiesHeap / 1024.0;
    state.counters["copies_gpu_bytes"] = copiesGpu;
    state.counters["copies_uploaded_bytes"] = static_cast<double>(copiesUploaded);
    state.counters["drawn_mib"] = (drawn - withCopies) / kMiB;
    state.counters["copies_new_meshes"] =
        static_cast<double>(all.meshes.size()) - static_cast<double>(template_.meshes.size());
    state.SetLabel(name + (ratio <= 1.2 ? ": meets" : ": misses") + " the 1.2x goal");
  }
}

// The largest sample the loader reads that has pictures.
std::optional<testing::SharedModel> largestTexturedSample() {
  std::vector<testing::SharedModel> models = testing::sharedModels(HABITARO_SOURCE_DIR);
  std::erase_if(models, [](const testing::SharedModel& model) { return model.negative; });
  std::sort(models.begin(), models.end(), [](const auto& a, const auto& b) {
    return std::filesystem::file_size(a.file) > std::filesystem::file_size(b.file);
  });
  for (const testing::SharedModel& model : models) {
    const Result<gltf::ModelData> parsed = gltf::parseGlb(testing::readFileBytes(model.file));
    if (parsed && !parsed.value().images.empty()) return model;
  }
  return std::nullopt;
}

void LargestTexturedSample(benchmark::State& state) {
  if (!testing::sharedModelsFolder(HABITARO_SOURCE_DIR)) {
    std::printf("skipped: ../shared/models not present\n");
    state.SkipWithError("skipped: ../shared/models not present");
    return;
  }
  const std::optional<testing::SharedModel> sample = largestTexturedSample();
  if (!sample) {
    state.SkipWithError("no sample model with pictures loads");
    return;
  }
  measure(state, sample->name, [&] { return testing::readFileBytes(sample->file); });
}
BENCHMARK(LargestTexturedSample)->Name("ModelMemory/LargestTexturedSample")->Iterations(1);

void GeneratedFurniture(benchmark::State& state) {
  measure(state, "150k triangles, 8 parts, 2048 px",
          [] { return testing::makeFurnitureModel(150'000, 8, 2048); });
}
BENCHMARK(GeneratedFurniture)->Name("ModelMemory/GeneratedFurniture")->Iterations(1);

// The highest resident memory since the last resetPeakResident(), from /proc/self/status.
double peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
  }
  return 0.0;
}
void resetPeakResident() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// A hostile file's pictures on their way to the GPU: 16 solid 2048 px WebP pictures (7 KB each
// on the wire), each used as sRGB and as linear data, so that every one that decodes would be two
// GPU copies with mipmaps and a CPU copy kept for the second. peak_added_mib is the highest
// resident memory from the load's start until every picture is up, over what was resident
// before; picture_allowance_mib is what the loader allows a model's pictures.
void HostilePictures(benchmark::State& state) {
  for (auto _ : state) {
    Stage stage;
    stage.scene.runFrame();
    Load warm = loadAndUpload(stage, testing::makeFurnitureModel(2000, 2, 256));
    if (!warm.error.empty()) {
      state.SkipWithError(warm.error.c_str());
      return;
    }
    release(stage, warm);
    std::vector<std::uint8_t> bytes =
        testing::makeHostileGlb(testing::HostileGlb::Pictures, {.count = 16, .side = 2048});
    const double before = residentBytes();
    resetPeakResident();
    Load load = loadAndUpload(stage, std::move(bytes));
    if (!load.error.empty()) {
      state.SkipWithError(load.error.c_str());
      return;
    }
    state.counters["peak_added_mib"] = (peakResidentBytes() - before) / kMiB;
    state.counters["gpu_mib"] = stage.gpuBytes() / kMiB;
    state.counters["picture_allowance_mib"] =
        static_cast<double>(gltf::LoadLimits{}.maxPictureBytes) / kMiB;
    release(stage, load);
  }
}
BENCHMARK(HostilePictures)->Name("ModelMemory/HostilePictures")->Iterations(1);

}  // namespace
}  // namespace habitaro
