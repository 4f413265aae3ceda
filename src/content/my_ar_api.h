#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/ar_article_loader.h"
#include "content/model_hand_off.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/result.h"
#include "platform/routine.h"
#include "platform/world/camera.h"

namespace habitaro {

class AssetBundle;
class LoadingPageScript;
class MyGlbApi;
class UIManager;

// The entry point of 3D content: sends an article's model URL to the GLB loader or to the
// asset-bundle loader and hands each finished model template to the viewer when it is showing,
// to AR placement otherwise. MyGlbApi sits on the same object.
class MyArApi : public ArArticleLoader {
 public:
  static constexpr const char* kTreatingErrorToast =
      "Error treating 3D object, if the problem persists, please contact the owner.";

  Ref<UIManager> uim;
  Ref<GameObject> ArSceneHolder;
  Ref<GameObject> VrSceneHolder;
  Ref<ArPlacementHandOff> artp;
  Ref<Camera> PerpCamera;
  std::string activeObjectUrl;
  Ref<GameObject> budleGameObject;

  // Finds the shell by its tag.
  void awake() override;

  // `url` is a well-formed absolute URL; the page has switched the mode and turned the loading
  // overlay on. The model arrives later through the hand-off.
  void loadArArticle(const std::string& url) override;
  void forGlbFormat(const std::string& url);
  void forAssetBundle(const std::string& url);
  Routine DownloadAsset(std::string url);
  // The first string of `s_list` that contains `cont`, 0 when none does.
  static std::size_t IndexOfStringContains(const std::vector<std::string>& s_list,
                                           const std::string& cont);
  // Hands `gasset` to the viewer when its root is active, otherwise, equipped with its disabled
  // gestures and selection bobbing, to AR placement. An Error when the template is none in AR mode.
  Result<bool> PrepareNewObjectToThrowItToArScene(Ref<GameObject> gasset);
  // Twist, pinch (sensitivity 0.3) and drag (through PerpCamera), then the placement's bobbing,
  // all disabled: the selection switches them on for the selected model.
  void equipForPlacement(GameObject& gasset);

  // A request that ended without a model is forgotten, so that asking again downloads again.
  void requestFailed(const std::string& url);

  // Model and asset-bundle downloads started since the scene was made, by both loaders.
  std::uint64_t modelDownloadsStarted() const;
  // Model downloads, loads and builds of both loaders that have not ended yet.
  int modelWorkInProgress() const;

  void remapRefs(const EntityRemap& remap) override;

 private:
  MyGlbApi* glbApi() const;
  LoadingPageScript* loadingPage() const;
  void hideProgressAndLoading();
  // Loads the asset `name` of `bundle` as the template `budleGameObject` (none when it is not a
  // scene object); `error` says why when it cannot.
  Routine loadBundleTemplate(std::shared_ptr<AssetBundle> bundle, std::string name,
                             std::string& error);

  std::uint64_t bundleDownloads_ = 0;
  int workInProgress_ = 0;
};

}  // namespace habitaro
