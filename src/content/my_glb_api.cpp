#include "content/my_glb_api.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "content/model_download.h"
#include "content/model_tree.h"
#include "content/my_ar_api.h"
#include "content/work_counter.h"
#include "platform/scene.h"
#include "platform/world/box_collider.h"
#include "platform/world/mesh_renderer.h"
#include "shell/loading_page_script.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

// Shown when the download itself fails; trouble with bytes that did arrive shows
// MyArApi::kTreatingErrorToast instead.
constexpr const char* kNetworkErrorToast =
    "Error getting 3d object, please check your internet connection.";

}  // namespace

void MyGlbApi::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  if (!uim) scene().log().warning("MyGlbApi: no UIManager tagged \"UIManager\" in the scene");
}

// A Ref member added to the class has to be added here too; the imports are shared pointers and
// need no remapping.
void MyGlbApi::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  glbGameObject.remap(remap);
  emptyGameObject.remap(remap);
}

// Looked up afresh on each call and null when any link is missing, so callers test the result
// before use.
LoadingPageScript* MyGlbApi::loadingPage() const {
  return uim && uim->LoadingPageUI ? uim->LoadingPageUI->getComponent<LoadingPageScript>()
                                   : nullptr;
}

MyArApi* MyGlbApi::dispatcher() const {
  return gameObject().getComponent<MyArApi>();
}

std::uint64_t MyGlbApi::currentRequest() const {
  const MyArApi* models = dispatcher();
  return models ? models->currentRequest() : 0;
}

bool MyGlbApi::isCurrentRequest(std::uint64_t request) const {
  const MyArApi* models = dispatcher();
  return !models || models->isCurrentRequest(request);
}

bool MyGlbApi::wasCancelled(std::uint64_t request) const {
  const MyArApi* models = dispatcher();
  return models && models->wasCancelled(request);
}

void MyGlbApi::requestFailed(const std::string& url, std::uint64_t request) {
  if (auto* models = dispatcher()) models->requestFailed(url, request);
}

void MyGlbApi::BeginDownloadGlbFile(const std::string& url_) {
  currentUrl = url_;
  if (checkIfAlreadyInScene()) return;
  scene().log().info("GLB is new");
  startRoutine(DownloadFile(url_, [self = Ref<MyGlbApi>(this), request = currentRequest()](
                                      std::vector<std::uint8_t> bytes, const std::string& url) {
    if (self) self->LoadGlbFromBytes(std::move(bytes), url, request);
  }));
}

bool MyGlbApi::checkIfAlreadyInScene() {
  // A failed import stays listed so that the reset releases it, but is never built from: the
  // next request for its URL downloads again.
  for (std::size_t i = 0; i < UrlsList.size(); ++i) {
    if (UrlsList[i] != currentUrl || !gltfList[i]->loaded()) continue;
    scene().log().info("GLB Already downloaded!");
    gltf = gltfList[i];
    startRoutine(InstantiateMyGlb(gameObject(), currentRequest()));
    if (auto* loading = loadingPage()) loading->resetLoadingSlider();
    if (uim) uim->LoadingOff();
    return true;
  }
  return false;
}

Routine MyGlbApi::DownloadFile(
    std::string url_, std::function<void(std::vector<std::uint8_t>, const std::string&)> callback) {
  const WorkInProgress busy(workInProgress_);
  const std::uint64_t request = currentRequest();
  ++downloadsStarted_;
  std::shared_ptr<HttpTransfer> transfer = sendModelRequest(scene(), url_);
  if (auto* models = dispatcher()) models->downloadStarted(request, transfer);
  while (!transfer->done() && !modelWaitCutShort(scene()) && !wasCancelled(request)) {
    if (isCurrentRequest(request)) {
      if (auto* loading = loadingPage()) loading->ShowLoading(0.7f * transfer->progress());
    }
    co_await seconds(0.1);
  }
  if (wasCancelled(request)) {
    // The overlay and the URL were dealt with by the cancel.
    scene().http().cancel(*transfer);
    scene().log().info("Model download cancelled: " + url_);
    co_return;
  }
  // A request overtaken by a newer one still loads its GLB for later, but leaves the overlay,
  // the progress bar and the toasts to the newer one.
  const bool current = isCurrentRequest(request);
  if (current) {
    if (auto* loading = loadingPage()) loading->ShowLoading(0.7f);
  }

  if (transfer->done() && transfer->result().succeeded()) {
    callback(transfer->takeResult().body, url_);
  } else {
    scene().log().warning(downloadFailureText(*transfer));
    if (current && uim) uim->ToastMessage(kNetworkErrorToast, 3.0f);
    requestFailed(url_, request);
  }
  if (!current) co_return;
  if (auto* loading = loadingPage()) loading->resetLoadingSlider();
  if (uim) uim->LoadingOff();
}

void MyGlbApi::LoadGlbFromBytes(std::vector<std::uint8_t> glbBytes, const std::string& url_,
                                std::uint64_t request) {
  std::shared_ptr<ModelImport> import = importFactory ? importFactory(scene()) : nullptr;
  if (!import) {
    scene().log().error("Assetbundle error: no glTF loader is set on MyGlbApi");
    if (uim) uim->ToastMessage(MyArApi::kTreatingErrorToast, 3.0f);
    requestFailed(url_, request);
    return;
  }
  gltf = import;
  // The log names the model by its file: the last part of the URL's path.
  const std::string path = url_.substr(0, url_.find_first_of("?#"));
  import->setModelName(path.substr(path.find_last_of('/') + 1));
  scene().log().info("Loading glb ...");
  startRoutine(loadRoutine(std::move(import), std::move(glbBytes), url_, request));
}

Routine MyGlbApi::loadRoutine(std::shared_ptr<ModelImport> import,
                              std::vector<std::uint8_t> glbBytes, std::string url,
                              std::uint64_t request) {
  const WorkInProgress busy(workInProgress_);
  if (auto* models = dispatcher()) models->loadStarted(request, import);
  co_await import->load(std::move(glbBytes));
  if (wasCancelled(request)) {
    // Nobody waits for this model any more; asking for it again downloads it again.
    import->dispose();
    scene().log().info("Model load cancelled: " + url);
    co_return;
  }
  // Recorded under the URL these bytes came from, whatever request was started since.
  gltfList.push_back(import);
  UrlsList.push_back(url);
  const bool current = isCurrentRequest(request);
  if (!import->loaded()) {
    scene().log().error("Loading glTF failed!");
    scene().log().error(import->error());
    if (current && uim) uim->ToastMessage(MyArApi::kTreatingErrorToast, 3.0f);
    requestFailed(url, request);
    co_return;
  }
  scene().log().info("glTF Loaded successfuly!");
  if (!current) {
    // Kept for a later request of its URL; the model now asked for is another one.
    scene().log().info("GLB kept, not shown: " + url);
    co_return;
  }
  if (auto* loading = loadingPage()) loading->ShowLoading(0.8f);
  gltf = import;
  startRoutine(InstantiateMyGlb(gameObject(), request));
  if (auto* loading = loadingPage()) loading->resetLoadingSlider();
}

Routine MyGlbApi::InstantiateMyGlb(Ref<GameObject> parent, std::uint64_t request) {
  const WorkInProgress busy(workInProgress_);
  // Taken now: another load may set `gltf` while this build waits.
  const std::shared_ptr<ModelImport> import = gltf;
  scene().log().info("Instatiating glb file ...");
  if (!emptyGameObject || !import) {
    scene().log().error(!import ? "MyGlbApi: no import to build from"
                                : "MyGlbApi: no emptyGameObject is set");
    co_return;
  }
  GameObject& made = scene().instantiate(*emptyGameObject);
  made.transform().setPosition(glm::vec3(0.0f));
  made.transform().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (parent) made.setParent(parent.get(), true);
  Ref<GameObject> holder = made;

  // Built inactive, so that the model never shows half made; it is active only while it is
  // measured and its materials are changed, in this same frame.
  holder->setActive(false);
  co_await import->instantiateMainScene(*holder);
  if (!holder) co_return;  // destroyed while it was being built
  if (!isCurrentRequest(request)) {
    // The template of the current request, if any, stays the one the loader holds.
    scene().destroyImmediate(*holder);
    scene().log().info("Model build cancelled");
    co_return;
  }
  holder->setActive(true);
  AddBoxCollider(*holder);
  FixMetallic(*holder);
  holder->setActive(false);

  // The previous template goes only now, so that no build ever loses the holder it works in
  // (copies already placed or shown are separate objects and stay).
  if (glbGameObject && glbGameObject != holder.get()) scene().destroyImmediate(*glbGameObject);
  glbGameObject = holder;

  if (auto* models = dispatcher()) {
    auto handedOver = models->handOver(request, glbGameObject);
    if (!handedOver) scene().log().error(handedOver.error());
  } else {
    scene().log().error("MyGlbApi: no MyArApi on " + gameObject().name() + " to hand over to");
  }
}

Bounds MyGlbApi::GetBoundsForObject(const GameObject* obj) {
  // Starts as a zero-size box at the origin and only grows: a single renderer spanning 2 to 4 on x
  // gives 0 to 4, so centre 2 and size 4. A null or renderer-less object keeps the zero box.
  Bounds box = Bounds::fromCenterSize(glm::vec3(0.0f), glm::vec3(0.0f));
  if (!obj) return box;
  forEachActiveObject(*obj, [&](const GameObject& object) {
    for (const Renderer* renderer : object.getComponents<Renderer>()) {
      box.encapsulate(renderer->worldBounds());
    }
  });
  return box;
}

void MyGlbApi::AddBoxCollider(GameObject& g) {
  auto& collider = g.addComponent<BoxCollider>();
  const Bounds box = GetBoundsForObject(&g);
  collider.center = box.center();
  collider.size = box.size();
}

void MyGlbApi::FixMetallic(GameObject& g) {
  // Each material name is logged once for the model, and so is a missing material, with how many
  // slots lack one: a model of a hundred thousand meshes sharing one material must not write a
  // hundred thousand lines. A model with more names than kMostMaterialNamesLogged ends the list
  // with one line of how many more names it has.
  constexpr std::size_t kMostMaterialNamesLogged = 32;
  std::unordered_set<std::string> named;
  std::size_t unnamed = 0;
  std::size_t emptySlots = 0;
  std::string firstWithEmptySlot;
  forEachActiveObject(g, [&](const GameObject& object) {
    for (MeshRenderer* renderer : object.getComponents<MeshRenderer>()) {
      for (const std::shared_ptr<Material>& material : renderer->materials()) {
        if (!material) {
          if (emptySlots++ == 0) firstWithEmptySlot = object.name();
          continue;
        }
        material->setFloat("metallicFactor", 0.0f);
        if (!named.insert(material->name).second) continue;
        if (named.size() <= kMostMaterialNamesLogged) {
          scene().log().info(material->name);
        } else {
          ++unnamed;
        }
      }
    }
  });
  if (unnamed > 0) {
    scene().log().info("FixMetallic: " + std::to_string(unnamed) + " more material names");
  }
  if (emptySlots == 1) {
    scene().log().error("FixMetallic: a renderer of " + firstWithEmptySlot +
                        " has an empty material slot");
  } else if (emptySlots > 1) {
    scene().log().error("FixMetallic: " + std::to_string(emptySlots) +
                        " empty material slots, the first on " + firstWithEmptySlot);
  }
}

void MyGlbApi::resetGltfList() {
  // Every entry but the newest, newest first. Disposing drops only the list's hold: models built
  // from an import keep its data until they go.
  for (std::size_t i = gltfList.size() < 2 ? 0 : gltfList.size() - 1; i-- > 0;) {
    scene().log().info("diposing " + std::to_string(i) + ":" + UrlsList[i]);
    if (gltfList[i]) gltfList[i]->dispose();
    gltfList.erase(gltfList.begin() + static_cast<std::ptrdiff_t>(i));
    UrlsList.erase(UrlsList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace habitaro
