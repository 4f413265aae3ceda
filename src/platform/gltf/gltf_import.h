#pragma once

// The glTF loader the 3D content components use: create an import, load GLB bytes into it,
// build its main scene under a parent, dispose it. Loading runs as jobs of the scene's pool
// (parse and geometry in one, the pictures in others) and finishes on the main thread; building
// makes scene objects with MeshRenderers / SkinnedMeshRenderers whose meshes and materials the
// import shares with every model built from it (held by shared_ptr, so a model keeps what it shows
// alive after dispose).

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/gltf/glb_loader.h"
#include "platform/routine.h"

namespace habitaro {

class GameObject;
class Scene;

class GltfImport {
 public:
  enum class State { Empty, Loading, Loaded, Failed, Disposed };

  explicit GltfImport(Scene& scene, gltf::LoadLimits limits = {});
  ~GltfImport();
  GltfImport(const GltfImport&) = delete;
  GltfImport& operator=(const GltfImport&) = delete;

  // A child routine (`co_await import->load(bytes)` inside a component's routine) that ends once
  // the import is Loaded or Failed (error() says why). The bytes are moved in. The work runs as
  // jobs of the scene's pool; the routine resumes on the main thread. Keep the import alive
  // (callers hold it by shared_ptr) until the routine ends.
  Routine load(std::vector<std::uint8_t> glb);
  // The same for a model that is parsed already (an asset bundle's, a test's): its pictures are
  // decoded where they are still encoded, and its meshes and materials made, on the worker.
  Routine loadModel(gltf::ModelData model);
  // A child routine that builds the default scene (or the first) below `parent`, spreading the
  // work over frames so that none stalls; `succeeded()` tells afterwards whether there was a
  // loaded model to build. A file with material variants puts a MaterialVariants on `parent`.
  // Objects are named after the file's nodes (unnamed ones "Node N"),
  // take the parent's layer and are active; a model built below an active parent shows while it
  // grows, so build below an inactive one to show it whole (that also spares the activation of
  // every object while building).
  Routine instantiateMainScene(GameObject& parent);
  bool succeeded() const { return built_; }
  // Drops the import's own hold on its meshes, materials and pictures; models built from it keep
  // theirs. Safe to call twice.
  void dispose();

  // The name the log gives the model ("sofa.glb is drawn without KHR_materials_sheen", once per
  // load, for each extension the file uses and the renderer does not draw).
  void setModelName(std::string name) { modelName_ = std::move(name); }

  State state() const { return state_; }
  const std::string& error() const { return error_; }

  // Ends a load under way: the load fails with "loading was cancelled" within one mesh or
  // picture (each thread on it finishes the one in hand). Does not wait; the routine of load()
  // ends in a later frame. Nothing happens when no load is under way.
  void cancel();

  // Called as each stage of a later load() or loadModel() begins: Parse, Geometry, Pictures and
  // Materials on the loading threads, with the token that tells when the load is cancelled or the
  // import destroyed; Build on the main thread, with a token that never stops. Destroying the
  // import (or its scene) at any of them cancels the load and waits for its jobs.
  using StageListener = std::function<void(gltf::LoadStage, const std::stop_token&)>;
  void setStageListener(StageListener listener);
  // Called on the loading threads after each mesh is made (Geometry) and each picture decoded
  // (Pictures), with the load's token: what a cancelled load still did.
  void setWorkListener(StageListener listener);

 private:
  struct Shared;
  // Runs `work` (limits -> the loaded model or an Error) on the worker and waits for it.
  template <class Work>
  Routine startLoad(Work work);

  Scene* scene_;
  gltf::LoadLimits limits_;
  State state_ = State::Empty;
  std::string error_;
  std::string modelName_ = "the model";
  bool built_ = false;
  StageListener stageListener_;
  StageListener workListener_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace habitaro
