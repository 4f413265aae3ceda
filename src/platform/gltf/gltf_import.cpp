#include "platform/gltf/gltf_import.h"

#include <chrono>
#include <exception>
#include <optional>
#include <utility>

#include "platform/game_object.h"
#include "platform/gltf/extension_policy.h"
#include "platform/gltf/gltf_fault.h"
#include "platform/gltf/material_variants.h"
#include "platform/gltf/model_resources.h"
#include "platform/gltf/scene_build_order.h"
#include "platform/scene.h"
#include "platform/world/mesh_renderer.h"

namespace habitaro {

namespace {

// Main-thread time one frame may spend making a model's objects; the rest waits for the next
// frame. Under the 4 ms a frame can give to loading, with room for the frame's own work.
constexpr std::chrono::microseconds kBuildSliceBudget{3000};

// What an import keeps once loaded: the node tree to build from and the shared resources.
struct LoadedModel {
  std::vector<gltf::SceneData> scenes;
  int defaultScene = -1;
  std::vector<gltf::NodeData> nodes;
  std::vector<gltf::SkinData> skins;
  gltf::ModelResources resources;
  // Per node, the instances its mesh is drawn with (null without).
  std::vector<std::shared_ptr<const MeshInstances>> instances;
  std::vector<std::string> variants;
  // Per glTF mesh, its sub-meshes' materials in each variant, shared by the models built.
  std::vector<std::shared_ptr<const MaterialVariants::VariantSlots>> variantSlots;
  std::vector<std::string> extensionsUsed;
};

// Written by the job, read by the main thread once the job has ended.
struct LoadJob {
  std::shared_ptr<LoadedModel> model;
  std::string error;
};

bool hasEncodedPictures(const gltf::ModelData& model) {
  for (const gltf::ImageData& image : model.images) {
    if (image.encoded && !image.encoded->empty()) return true;
  }
  return false;
}

// The pictures decode as a job of their own while this thread makes the meshes; the materials
// follow once both are done. A stop request ends it early with a GltfFault, between meshes and
// between pictures.
std::shared_ptr<LoadedModel> prepare(gltf::ModelData model, const gltf::LoadLimits& limits,
                                     const gltf::LoadControl& control) {
  auto loaded = std::make_shared<LoadedModel>();
  {
    JobHandle pictures;
    if (hasEncodedPictures(model) && control.jobs) {
      pictures = control.jobs->submit(control.priority, [&](std::stop_token) {
        gltf::decodeTextures(model, limits, 0, control);
      });
    } else if (hasEncodedPictures(model)) {
      gltf::decodeTextures(model, limits, 0, control);
    }
    const auto meshMade = [&] {
      if (control.finishedOne) control.finishedOne(gltf::LoadStage::Geometry);
    };
    gltf::makeMeshes(model, loaded->resources, control.stop, meshMade);
    pictures.wait();
    if (std::exception_ptr failure = pictures.exception()) std::rethrow_exception(failure);
  }
  if (control.stop.stop_requested()) gltf::fail("loading was cancelled");
  if (control.reached) control.reached(gltf::LoadStage::Materials);
  gltf::makeMaterials(model, loaded->resources, limits, control.stop);
  loaded->instances.resize(model.nodes.size());
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    gltf::NodeData& node = model.nodes[i];
    const auto mesh = static_cast<std::size_t>(node.mesh);
    if (node.instances.empty() || node.mesh < 0 || mesh >= loaded->resources.meshes.size())
      continue;
    loaded->instances[i] =
        MeshInstances::make(std::move(node.instances), loaded->resources.meshes[mesh]->bounds);
  }
  for (auto& slots : loaded->resources.meshVariantMaterials) {
    loaded->variantSlots.push_back(
        std::make_shared<const MaterialVariants::VariantSlots>(std::move(slots)));
  }
  loaded->resources.meshVariantMaterials.clear();
  loaded->variants = std::move(model.variants);
  loaded->extensionsUsed = std::move(model.extensionsUsed);
  loaded->scenes = std::move(model.scenes);
  loaded->defaultScene = model.defaultScene;
  loaded->nodes = std::move(model.nodes);
  loaded->skins = std::move(model.skins);
  return loaded;
}

template <class Work>
void runJob(LoadJob& job, Work&& work) {
  try {
    work();
  } catch (const std::bad_alloc&) {
    job.error = "out of memory while loading the model";
  } catch (const gltf::GltfFault& fault) {
    job.error = fault.message;
  } catch (const std::exception& failure) {
    job.error = failure.what();
  }
}

std::string nodeName(const gltf::NodeData& node, std::size_t index) {
  return node.name.empty() ? "Node " + std::to_string(index) : node.name;
}

}  // namespace

struct GltfImport::Shared {
  std::shared_ptr<LoadJob> job;
  // Cancelled and waited for when the import goes (the handle's destructor does both): a load
  // never outlives its import, and the checks between meshes and pictures keep the wait short.
  JobHandle worker;
  std::shared_ptr<const LoadedModel> model;
};

GltfImport::GltfImport(Scene& scene, gltf::LoadLimits limits)
    : scene_(&scene), limits_(limits), shared_(std::make_shared<Shared>()) {}

GltfImport::~GltfImport() = default;

void GltfImport::setStageListener(StageListener listener) {
  stageListener_ = std::move(listener);
}

void GltfImport::setWorkListener(StageListener listener) {
  workListener_ = std::move(listener);
}

void GltfImport::cancel() {
  shared_->worker.cancel();
}

Routine GltfImport::load(std::vector<std::uint8_t> glb) {
  return startLoad([glb = std::move(glb)](const gltf::LoadLimits& limits,
                                          const gltf::LoadControl& control) mutable {
    // The pictures decode as jobs while this thread reads the geometry.
    Result<gltf::ModelData> parsed = gltf::loadGlb(glb, limits, 0, control);
    std::vector<std::uint8_t>().swap(glb);
    if (!parsed) return Result<std::shared_ptr<LoadedModel>>(Error{parsed.error()});
    return Result<std::shared_ptr<LoadedModel>>(
        prepare(std::move(parsed).value(), limits, control));
  });
}

Routine GltfImport::loadModel(gltf::ModelData model) {
  return startLoad([model = std::move(model)](const gltf::LoadLimits& limits,
                                              const gltf::LoadControl& control) mutable {
    return Result<std::shared_ptr<LoadedModel>>(prepare(std::move(model), limits, control));
  });
}

template <class Work>
Routine GltfImport::startLoad(Work work) {
  if (state_ != State::Empty) {
    scene_->log().error("glTF import: load refused, the import is not empty");
    co_return;
  }
  state_ = State::Loading;
  auto job = std::make_shared<LoadJob>();
  shared_->job = job;
  JobPool& pool = scene_->jobs();
  shared_->worker = pool.submit(
      JobPriority::VisibleNow,
      [job, work = std::move(work), limits = limits_, pool = &pool, stageListener = stageListener_,
       workListener = workListener_](std::stop_token stop) mutable {
        gltf::LoadControl control{stop, {}, pool, JobPriority::VisibleNow, {}};
        if (stageListener) {
          control.reached = [&](gltf::LoadStage stage) { stageListener(stage, stop); };
        }
        if (workListener) {
          control.finishedOne = [&](gltf::LoadStage stage) { workListener(stage, stop); };
        }
        runJob(*job, [&] {
          Result<std::shared_ptr<LoadedModel>> outcome = work(limits, control);
          if (outcome) {
            job->model = std::move(outcome).value();
          } else {
            job->error = outcome.error();
          }
        });
      });
  // Polled once a frame: the main thread never waits for the job. The outcome always arrives
  // in a later frame, however fast the job was, so callers see one order of events.
  do {
    co_await nextFrame();
  } while (!shared_->worker.finished());
  if (state_ == State::Disposed) co_return;  // disposed while loading: the result is dropped
  if (!job->model) {
    state_ = State::Failed;
    if (!job->error.empty()) {
      error_ = job->error;
    } else if (shared_->worker.cancelRequested()) {
      error_ = "loading was cancelled";  // before it started
    } else {
      error_ = "the model could not be loaded";
    }
    co_return;
  }
  shared_->model = std::move(job->model);
  state_ = State::Loaded;
  for (const std::string& extension : gltf::extensionsDrawnWithout(shared_->model->extensionsUsed))
    scene_->log().info(gltf::drawnWithoutLine(modelName_, extension));
}

Routine GltfImport::instantiateMainScene(GameObject& parent) {
  built_ = false;
  // Held for the whole build, so a dispose meanwhile does not pull the resources away.
  const std::shared_ptr<const LoadedModel> model = shared_->model;
  if (state_ != State::Loaded || !model) co_return;
  if (stageListener_) stageListener_(gltf::LoadStage::Build, std::stop_token());
  const Ref<GameObject> holder(parent);
  const std::vector<gltf::NodeData>& nodes = model->nodes;

  // Step 1: the nodes to build, depth first from the scene's roots, each once.
  const std::vector<gltf::NodeToBuild> order =
      gltf::mainSceneBuildOrder(model->scenes, model->defaultScene, nodes);

  // Step 2: one object per node, in slices that keep each frame within the budget.
  std::vector<Ref<GameObject>> objects(nodes.size());
  std::vector<std::pair<Ref<SkinnedMeshRenderer>, int>> skinned;
  std::vector<MaterialVariants::Part> variantParts;
  auto sliceStart = std::chrono::steady_clock::now();
  for (const gltf::NodeToBuild& pending : order) {
    if (std::chrono::steady_clock::now() - sliceStart > kBuildSliceBudget) {
      co_await nextFrame();
      if (!holder) co_return;
      sliceStart = std::chrono::steady_clock::now();
    }
    GameObject* under = pending.parent == gltf::NodeToBuild::kModelRoot
                            ? holder.get()
                            : objects[pending.parent].get();
    if (!under) continue;  // a destroyed branch
    const gltf::NodeData& node = nodes[pending.node];
    GameObject& object = scene_->createObject(nodeName(node, pending.node), under);
    objects[pending.node] = Ref<GameObject>(object);
    object.setLayer(under->layer());
    Transform& transform = object.transform();
    transform.setLocalPosition(node.translation);
    transform.setLocalRotation(node.rotation);
    transform.setLocalScale(node.scale);

    if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) < model->resources.meshes.size()) {
      const auto mesh = static_cast<std::size_t>(node.mesh);
      Renderer* renderer = nullptr;
      if (node.skin >= 0 && static_cast<std::size_t>(node.skin) < model->skins.size()) {
        auto& skin = object.addComponent<SkinnedMeshRenderer>();
        skinned.emplace_back(Ref<SkinnedMeshRenderer>(skin), node.skin);
        renderer = &skin;
      } else {
        renderer = &object.addComponent<MeshRenderer>();
      }
      renderer->mesh = model->resources.meshes[mesh];
      renderer->sharedMaterials = model->resources.meshMaterials[mesh];
      renderer->instances = model->instances[pending.node];
      if (mesh < model->variantSlots.size()) {
        variantParts.push_back(
            {Ref<Renderer>(renderer), model->variantSlots[mesh], renderer->sharedMaterials});
      }
    }
  }

  // Step 3: the skins' joints, now that every node has its object.
  for (auto& [renderer, skinIndex] : skinned) {
    if (!renderer) continue;
    const gltf::SkinData& skin = model->skins[static_cast<std::size_t>(skinIndex)];
    renderer->bones.clear();
    for (int joint : skin.joints) {
      const bool known = joint >= 0 && static_cast<std::size_t>(joint) < objects.size();
      renderer->bones.push_back(known ? objects[static_cast<std::size_t>(joint)] : nullptr);
    }
    renderer->inverseBindMatrices = skin.inverseBindMatrices;
  }

  // Step 4: the variants, chosen on the model's root.
  if (!model->variants.empty()) {
    auto& variants = holder->addComponent<MaterialVariants>();
    variants.names = model->variants;
    variants.parts = std::move(variantParts);
  }
  built_ = true;
}

void GltfImport::dispose() {
  if (state_ == State::Disposed) return;
  shared_->model.reset();
  state_ = State::Disposed;
}

}  // namespace habitaro
