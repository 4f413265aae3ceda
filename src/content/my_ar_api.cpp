/*
 * Fetches the 3D model behind a URL and hands its template to the viewer when that is active,
 * otherwise to AR placement. GLB URLs go to MyGlbApi; all others are downloaded here as asset
 * bundles, whose chosen prefab is built through MyGlbApi's import factory. Each request has a
 * number, raised by a new request and by Cancel, and the bundle routine compares its own with it
 * after waiting, before it touches shared state. `activeObjectUrl` lets a repeated URL reuse the
 * finished template or keep waiting for the one under way.
 */
#include "content/my_ar_api.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "content/model_download.h"
#include "content/my_glb_api.h"
#include "content/work_counter.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/bundle_model_asset.h"
#include "platform/gestures/drag_translate.h"
#include "platform/gestures/pinch_scale.h"
#include "platform/gestures/twist_rotate.h"
#include "platform/scene.h"
#include "shell/loading_page_script.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr const char* kConnectionErrorToast =
    "Error Connecting to server, please check your internet connection.";

// The text after the URL's last "." (all of it when there is none), lower-cased.
std::string lastDotPiece(const std::string& url) {
  const std::size_t dot = url.rfind('.');
  std::string piece = dot == std::string::npos ? url : url.substr(dot + 1);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char beyond ASCII may have.
  std::transform(piece.begin(), piece.end(), piece.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return piece;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i ? ", " : "") + names[i];
  return text;
}

}  // namespace

// Without a UIManager models still load: the code below tests `uim` before each use and just shows
// no overlay or toast.
void MyArApi::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  if (!uim) scene().log().warning("MyArApi: no UIManager tagged \"UIManager\" in the scene");
}

// A Ref field added to this component belongs in this list too; left out, it would keep naming the
// entity from before the remap.
void MyArApi::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  ArSceneHolder.remap(remap);
  VrSceneHolder.remap(remap);
  artp.remap(remap);
  PerpCamera.remap(remap);
  budleGameObject.remap(remap);
}

MyGlbApi* MyArApi::glbApi() const {
  return gameObject().getComponent<MyGlbApi>();
}

// Null when the UIManager, its loading page or the script on that page is missing, so callers test
// the result.
LoadingPageScript* MyArApi::loadingPage() const {
  return uim && uim->LoadingPageUI ? uim->LoadingPageUI->getComponent<LoadingPageScript>()
                                   : nullptr;
}

void MyArApi::hideProgressAndLoading() {
  if (auto* loading = loadingPage()) loading->resetLoadingSlider();
  if (uim) uim->LoadingOff();
}

void MyArApi::loadArArticle(const std::string& url) {
  // A search rather than a comparison, so a query after the extension does no harm:
  // "chair.GLB?v=2" gives the piece "glb?v=2", which still counts as GLB.
  if (lastDotPiece(url).find("glb") != std::string::npos) {
    scene().log().info("3D is a .GLB");
    forGlbFormat(url);
  } else {
    scene().log().info("3D is an AssetBundle");
    forAssetBundle(url);
  }
}

void MyArApi::forGlbFormat(const std::string& url) {
  MyGlbApi* glb = glbApi();
  if (!glb) {
    scene().log().error("MyArApi: no MyGlbApi on " + gameObject().name());
    hideProgressAndLoading();
    return;
  }
  // A match means this model is loading or was already built: requestFailed and
  // Click_CancelDownload clear the URL, so a failed or cancelled one starts anew.
  if (url == activeObjectUrl) {
    hideProgressAndLoading();
    if (requestUnderWay()) {
      // Still loading: what the loader holds is an older model; this one comes when it is built.
      clearDestinations();
      return;
    }
    auto handedOver = PrepareNewObjectToThrowItToArScene(glb->glbGameObject);
    if (!handedOver) scene().log().warning(handedOver.error());
    return;
  }
  // Set before the loader starts, so that a request failing at once is forgotten again.
  activeObjectUrl = url;
  startRequest();
  glb->BeginDownloadGlbFile(url);
}

void MyArApi::forAssetBundle(const std::string& url) {
  if (url == activeObjectUrl) {
    hideProgressAndLoading();
    if (requestUnderWay()) {
      clearDestinations();
      return;
    }
    auto handedOver = PrepareNewObjectToThrowItToArScene(budleGameObject);
    if (!handedOver) scene().log().warning(handedOver.error());
    return;
  }
  activeObjectUrl = url;
  // DownloadAsset takes the current number as its own, so the new number must be drawn first;
  // otherwise the routine could start with the older one and end as overtaken.
  startRequest();
  startRoutine(DownloadAsset(url));
}

Routine MyArApi::DownloadAsset(std::string url) {
  const WorkInProgress busy(workInProgress_);
  // Kept as a copy, since `request_` may move on during any co_await below; the difference is how
  // this routine learns that it was overtaken.
  const std::uint64_t request = currentRequest();
  ++bundleDownloads_;
  std::shared_ptr<HttpTransfer> transfer = sendModelRequest(scene(), url);
  downloadStarted(request, transfer);
  while (!transfer->done() && !modelWaitCutShort(scene()) && isCurrentRequest(request)) {
    scene().log().info("loading progress: " + progressText(transfer->progress()));
    if (auto* loading = loadingPage()) loading->ShowLoading(transfer->progress());
    co_await nextFrame();
  }
  if (!isCurrentRequest(request)) {
    // Called off or overtaken: a bundle is never reused, so its download has nothing left to do.
    // The overlay and the URL belong to whoever called it off or to the newer request.
    scene().http().cancel(*transfer);
    scene().log().info("Model download cancelled: " + url);
    co_return;
  }
  if (auto* loading = loadingPage()) loading->ShowLoading(1.0f);

  // Stays false on every failing path below, so the single requestFailed call at the end covers
  // them all; the overtaken paths return before it.
  bool handedOver = false;
  // A wait cut short by the key leaves the transfer unfinished and takes the error branch, like a
  // failed download. done() is tested first, so result() is only asked of a finished transfer
  // here.
  auto bundle = transfer->done() && transfer->result().succeeded()
                    ? AssetBundle::open(transfer->takeResult().body)
                    : Result<std::shared_ptr<AssetBundle>>(Error{downloadFailureText(*transfer)});
  transfer.reset();
  if (!bundle) {
    scene().log().warning(bundle.error());
    if (uim) uim->ToastMessage(kConnectionErrorToast, 3.0f);
  } else {
    std::string error;
    Ref<GameObject> made;
    const std::vector<std::string> names = bundle.value()->assetNames();
    scene().log().info("Asset objects names: " + joined(names));
    if (names.empty()) {
      error = "the bundle holds no assets";
    } else {
      // `made` and `error` are passed as references to locals of this routine; they stay valid
      // because the child is awaited to its end.
      co_await loadBundleTemplate(bundle.value(), bundleModelAsset(*bundle.value())->name, made,
                                  error);
    }
    // Released before the check below, so an overtaken request gives up its bundle too.
    bundle.value()->release();
    if (!isCurrentRequest(request)) {
      // Nobody else holds the new template yet, so it is destroyed here; `budleGameObject` has not
      // been touched and is left to the newer request.
      if (made) scene().destroyImmediate(*made);
      scene().log().info("Model load cancelled: " + url);
      co_return;
    }
    if (error.empty()) {
      // A material or picture leaves `made` null without an error; the test below turns that into
      // one.
      budleGameObject = made;
      if (!budleGameObject) error = "the chosen asset is not a scene object";
    }
    if (error.empty()) {
      auto handOff = handOver(request, budleGameObject);
      if (!handOff) error = handOff.error();
      handedOver = handOff.ok();
    }
    if (!error.empty()) {
      scene().log().error("Assetbundle error: " + error);
      if (uim) uim->ToastMessage(kTreatingErrorToast, 3.0f);
    }
  }
  if (!handedOver) requestFailed(url, request);
  hideProgressAndLoading();
}

// Builds the prefab `name` below an inactive holder under this object. `name` must be an asset of
// this bundle, as the search result is used directly. `made` is set last, so the caller gets a
// complete template or none; a failure fills `error`, and an asset that is no prefab leaves both
// as they were.
Routine MyArApi::loadBundleTemplate(std::shared_ptr<AssetBundle> bundle, std::string name,
                                    Ref<GameObject>& made, std::string& error) {
  auto asset = std::find_if(bundle->assets().begin(), bundle->assets().end(),
                            [&](const BundleAsset& a) { return a.name == name; });
  // Materials and pictures are no scene objects: there is nothing to show.
  if (asset->kind != BundleAssetKind::Prefab) co_return;
  auto bytes = bundle->readAsset(name);
  if (!bytes) {
    error = bytes.error();
    co_return;
  }
  MyGlbApi* glb = glbApi();
  std::shared_ptr<ModelImport> import =
      glb && glb->importFactory ? glb->importFactory(scene()) : nullptr;
  if (!import) {
    error = "no glTF loader is set on MyGlbApi";
    co_return;
  }
  import->setModelName(name);
  // Registered before the wait, so that Click_CancelDownload can reach the import while it loads.
  loadStarted(currentRequest(), import);
  co_await import->load(std::move(bytes.value()));
  // A cancelled load ends here as well, but DownloadAsset notices the raised number before it
  // looks at the error, so no toast appears.
  if (!import->loaded()) {
    error = name + ": " + import->error();
    co_return;
  }
  Ref<GameObject> holder = scene().createObject(name, &gameObject());
  holder->setActive(false);  // never shown half made
  co_await import->instantiateMainScene(*holder);
  // The template keeps its share of the model data; the import itself is not needed again.
  import->dispose();
  if (!holder) {
    error = name + " was destroyed while it was being built";
    co_return;
  }
  // Selection in the room finds models by their collider, measured while active.
  holder->setActive(true);
  MyGlbApi::AddBoxCollider(*holder);
  holder->setActive(false);
  made = holder;
}

// Index of the first entry containing `cont`: for {"a.png", "b.glb"} and "glb" it is 1. No match
// gives 0, the same as a match in the first entry, and so does an empty list, where 0 is no valid
// index.
std::size_t MyArApi::IndexOfStringContains(const std::vector<std::string>& s_list,
                                           const std::string& cont) {
  for (std::size_t i = 0; i < s_list.size(); ++i) {
    if (s_list[i].find(cont) != std::string::npos) return i;
  }
  return 0;
}

// An active viewer comes first and is passed even a null template, which leaves its display as it
// was; for AR placement null is an error. Gestures are added only on the AR path. A missing
// receiver is logged but still counts as success, so the URL stays remembered.
Result<bool> MyArApi::PrepareNewObjectToThrowItToArScene(Ref<GameObject> gasset) {
  scene().log().info("Preparing object to throw ...");
  if (VrSceneHolder && VrSceneHolder->activeInHierarchy()) {
    if (auto* viewer = VrSceneHolder->getComponent<ViewerHandOff>()) {
      viewer->resetVrScene(gasset);
    } else {
      scene().log().info("MyArApi: the viewer takes no models yet; the template stays here");
    }
    return true;
  }
  if (!gasset) return Error{"there is no model template to place"};
  equipForPlacement(*gasset);
  if (artp) {
    artp->SetObjectToInstantiateTo(gasset);
  } else {
    scene().log().warning("MyArApi: artp is not set; the template stays here");
  }
  return true;
}

void MyArApi::equipForPlacement(GameObject& gasset) {
  // A template handed over again (the same URL asked for again) keeps the set it was given.
  if (gasset.getComponent<DragTranslate>()) return;
  auto& twist = gasset.addComponent<TwistRotate>();
  twist.setEnabled(false);
  auto& pinch = gasset.addComponent<PinchScale>();
  pinch.setEnabled(false);
  // The guard at the top looks for this component to recognise an equipped template, so it has to
  // be added along with the other two.
  auto& drag = gasset.addComponent<DragTranslate>();
  drag.setEnabled(false);
  pinch.sensitivity = 0.3f;
  // Drags are measured through the top-down camera, so the finger moves the model over the floor.
  drag.camera = PerpCamera;
  if (!PerpCamera) scene().log().warning("MyArApi: PerpCamera is not set; drags will not move");
  if (artp) artp->addSelectionBobbing(gasset);
}

// Overtakes the earlier request without stopping it: if 4 is running and this draws 5, the routine
// of 4 finds out at its next check. The handles are emptied so that Cancel cannot reach the older
// transfer or import.
void MyArApi::startRequest() {
  ++request_;
  underWay_ = request_;
  download_.reset();
  load_.reset();
}

// Tells a request the user cancelled from one overtaken by a newer request; the raised number
// alone looks the same for both.
bool MyArApi::wasCancelled(std::uint64_t request) const {
  return std::find(cancelled_.begin(), cancelled_.end(), request) != cancelled_.end();
}

// An overtaken request must not replace the newer one's handle, or Cancel would stop the wrong
// transfer. The handle is weak, so it does not keep the transfer alive.
void MyArApi::downloadStarted(std::uint64_t request, std::shared_ptr<HttpTransfer> transfer) {
  if (isCurrentRequest(request)) download_ = transfer;
}

void MyArApi::loadStarted(std::uint64_t request, std::shared_ptr<ModelImport> import) {
  if (isCurrentRequest(request)) load_ = import;
}

Result<bool> MyArApi::handOver(std::uint64_t request, Ref<GameObject> gasset) {
  // False is a value here, not an error: an overtaken request has nothing to report, and
  // DownloadAsset does not treat it as failed.
  if (!isCurrentRequest(request)) return false;
  // Only `underWay_` is cleared; `request_` stays, so requestFailed still recognises the request
  // if the hand-over returns an error.
  underWay_ = 0;
  return PrepareNewObjectToThrowItToArScene(gasset);
}

void MyArApi::requestFailed(const std::string& url, std::uint64_t request) {
  // Without this, asking for the same URL again would be taken for a finished model and not
  // download anything.
  if (activeObjectUrl == url) activeObjectUrl.clear();
  // Past this point an overtaken request would wipe the state and the destinations of the newer
  // one.
  if (!isCurrentRequest(request)) return;
  underWay_ = 0;
  clearDestinations();
}

// Clears both receivers, whichever is active, so that a switch of display mode does not bring back
// the model of another article.
void MyArApi::clearDestinations() {
  if (VrSceneHolder) {
    if (auto* viewer = VrSceneHolder->getComponent<ViewerHandOff>()) viewer->clearVrScene();
  }
  if (artp) artp->dropObjectToInstantiate();
}

void MyArApi::Click_CancelDownload() {
  if (!requestUnderWay()) {
    scene().log().warning("MyArApi: Cancel with no model download or load under way");
    return;
  }
  scene().log().info("Model request cancelled: " + activeObjectUrl);
  // Noted before the next line raises the number: with `request_` at 7, 7 is recorded as cancelled
  // and 8 becomes current. Both happen before the transfer and the import are cancelled, so
  // whatever those calls wake already finds itself overtaken.
  cancelled_.push_back(request_);
  ++request_;  // whatever is still running for the old number hands nothing over
  underWay_ = 0;
  if (auto transfer = download_.lock()) scene().http().cancel(*transfer);
  download_.reset();
  if (auto import = load_.lock()) import->cancel();
  load_.reset();
  // Cleared only after the log line above has used it; the same URL then starts a fresh download.
  activeObjectUrl.clear();
  clearDestinations();
  hideProgressAndLoading();
}

int MyArApi::modelWorkInProgress() const {
  const MyGlbApi* glb = glbApi();
  return workInProgress_ + (glb ? glb->workInProgress() : 0);
}

// Counts starts, so bundle downloads that failed or were cancelled stay in the sum; without a
// MyGlbApi only the bundles count.
std::uint64_t MyArApi::modelDownloadsStarted() const {
  const MyGlbApi* glb = glbApi();
  return bundleDownloads_ + (glb ? glb->downloadsStarted() : 0);
}

}  // namespace habitaro
