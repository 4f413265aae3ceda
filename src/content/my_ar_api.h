#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/ar_article_loader.h"
#include "content/model_hand_off.h"
#include "content/model_import.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/http/http_client.h"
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

  // Every request that starts a download or a build gets a number; a cancel moves the number on
  // as well. The loaders take the number when they start and hand their model over only while it
  // is still the current one, so the model of a request that was called off or overtaken never
  // shows under another article.
  std::uint64_t currentRequest() const { return request_; }
  bool isCurrentRequest(std::uint64_t request) const { return request == request_; }
  // Whether `request` was called off with Cancel (an overtaken request was not: a GLB it loads
  // is still remembered for later).
  bool wasCancelled(std::uint64_t request) const;
  // Whether the current request is still downloading or loading its model.
  bool requestUnderWay() const { return underWay_ != 0 && underWay_ == request_; }
  // The download of the current request, so that a cancel stops it at once.
  void downloadStarted(std::uint64_t request, std::shared_ptr<HttpTransfer> transfer);
  // The model load of the current request, so that a cancel ends its jobs too.
  void loadStarted(std::uint64_t request, std::shared_ptr<ModelImport> import);
  // Hands the model of `request` over when it is still the current request; otherwise the
  // model is not shown (false).
  Result<bool> handOver(std::uint64_t request, Ref<GameObject> gasset);
  // The current request ended without a model: it is forgotten, so that asking again downloads
  // again, and neither the viewer nor AR placement keeps the model of another article.
  void requestFailed(const std::string& url, std::uint64_t request);

  // The loading overlay's Cancel: stops the download of the current request (the transfer ends
  // as cancelled) or the load of its model (its jobs end within a mesh or a picture), and keeps
  // what is still running from being handed over; forgets its URL, so that asking
  // again starts afresh; empties the viewer and AR placement as a failure does; hides the
  // progress bar and the overlay. The display mode stays. No toast: nothing failed.
  void Click_CancelDownload();

  // Model and asset-bundle downloads started since the scene was made, by both loaders.
  std::uint64_t modelDownloadsStarted() const;
  // Model downloads, loads and builds of both loaders that have not ended yet.
  int modelWorkInProgress() const;

  void remapRefs(const EntityRemap& remap) override;

 private:
  MyGlbApi* glbApi() const;
  LoadingPageScript* loadingPage() const;
  void hideProgressAndLoading();
  // A new request: a new number, under way until it hands over or fails.
  void startRequest();
  // Neither the viewer nor AR placement keeps the model of the request before.
  void clearDestinations();
  // Loads the asset `name` of `bundle` as a template into `made` (none when it is not a scene
  // object); `error` says why when it cannot.
  Routine loadBundleTemplate(std::shared_ptr<AssetBundle> bundle, std::string name,
                             Ref<GameObject>& made, std::string& error);

  std::uint64_t bundleDownloads_ = 0;
  int workInProgress_ = 0;
  std::uint64_t request_ = 0;
  std::uint64_t underWay_ = 0;  // the request still downloading or loading; 0 when none
  std::weak_ptr<HttpTransfer> download_;
  std::weak_ptr<ModelImport> load_;
  std::vector<std::uint64_t> cancelled_;  // one entry per Cancel, so a handful
};

}  // namespace habitaro
