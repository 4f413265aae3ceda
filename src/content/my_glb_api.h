#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/gltf_model_import.h"
#include "content/model_import.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/world/bounds.h"

namespace habitaro {

class LoadingPageScript;
class MyArApi;
class UIManager;

// Downloads GLB files, loads them, builds each model under a holder object and hands that
// template to the MyArApi on the same object. Every import is remembered with the URL it was
// downloaded from, so asking again for a URL builds from memory; resetGltfList releases all but
// the newest.
class MyGlbApi : public Component {
 public:
  Ref<UIManager> uim;
  std::string currentUrl;
  std::shared_ptr<ModelImport> gltf;
  std::vector<std::shared_ptr<ModelImport>> gltfList;
  std::vector<std::string> UrlsList;
  Ref<GameObject> glbGameObject;
  Ref<GameObject> emptyGameObject;
  // Makes the imports (tests set their own).
  ModelImportFactory importFactory = gltfModelImports();

  // Finds the shell by its tag.
  void awake() override;

  void BeginDownloadGlbFile(const std::string& url_);
  // Builds the model of `currentUrl` from memory when it was loaded before; false otherwise.
  bool checkIfAlreadyInScene();
  // Downloads `url_` with progress and hands the bytes, with the URL they came from, to
  // `callback`.
  Routine DownloadFile(std::string url_,
                       std::function<void(std::vector<std::uint8_t>, const std::string&)> callback);
  // Loads the bytes into a new import recorded under `url_`, then builds the model of the model
  // request `request` (see MyArApi::currentRequest).
  void LoadGlbFromBytes(std::vector<std::uint8_t> glbBytes, const std::string& url_,
                        std::uint64_t request);
  // Builds `gltf`'s model under a new holder below `parent` and hands the template over, unless
  // the model request `request` was called off or overtaken meanwhile.
  Routine InstantiateMyGlb(Ref<GameObject> parent, std::uint64_t request);

  // Model post-processing.
  static void AddBoxCollider(GameObject& g);
  void FixMetallic(GameObject& g);
  // The world box around the renderers of `obj` and its active descendants, always enclosing
  // the world origin.
  static Bounds GetBoundsForObject(const GameObject* obj);

  // Releases every remembered import but the newest.
  void resetGltfList();

  // Model downloads started since the scene was made.
  std::uint64_t downloadsStarted() const { return downloadsStarted_; }
  // Downloads, loads and builds that have not ended yet.
  int workInProgress() const { return workInProgress_; }

  void remapRefs(const EntityRemap& remap) override;

 private:
  Routine loadRoutine(std::shared_ptr<ModelImport> import, std::vector<std::uint8_t> glbBytes,
                      std::string url, std::uint64_t request);
  LoadingPageScript* loadingPage() const;
  MyArApi* dispatcher() const;
  // The dispatcher's current request number (0 without one), and whether `request` still is it.
  std::uint64_t currentRequest() const;
  bool isCurrentRequest(std::uint64_t request) const;
  bool wasCancelled(std::uint64_t request) const;
  // The dispatcher on this object forgets a request that ended without a model.
  void requestFailed(const std::string& url, std::uint64_t request);

  std::uint64_t downloadsStarted_ = 0;
  int workInProgress_ = 0;
};

}  // namespace habitaro
