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

constexpr const char* kNetworkErrorToast =
    "Error getting 3d object, please check your internet connection.";

}  // namespace

void MyGlbApi::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  if (!uim) scene().log().warning("MyGlbApi: no UIManager tagged \"UIManager\" in the scene");
}

void MyGlbApi::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  glbGameObject.remap(remap);
  emptyGameObject.remap(remap);
}

LoadingPageScript* MyGlbApi::loadingPage() const {
  return uim && uim->LoadingPageUI ? uim->LoadingPageUI->getComponent<LoadingPageScript>()
                                   : nullptr;
}

void MyGlbApi::requestFailed(const std::string& url) {
  if (auto* dispatcher = gameObject().getComponent<MyArApi>()) dispatcher->requestFailed(url);
}

void MyGlbApi::BeginDownloadGlbFile(const std::string& url_) {
  currentUrl = url_;
  if (checkIfAlreadyInScene()) return;
  scene().log().info("GLB is new");
  startRoutine(DownloadFile(
      url_, [self = Ref<MyGlbApi>(this)](std::vector<std::uint8_t> bytes, const std::string& url) {
        if (self) self->LoadGlbFromBytes(std::move(bytes), url);
      }));
}

bool MyGlbApi::checkIfAlreadyInScene() {
  // A failed import stays listed so that the reset releases it, but is never built from: the
  // next request for its URL downloads again.
  for (std::size_t i = 0; i < UrlsList.size(); ++i) {
    if (UrlsList[i] != currentUrl || !gltfList[i]->loaded()) continue;
    scene().log().info("GLB Already downloaded!");
    gltf = gltfList[i];
    startRoutine(InstantiateMyGlb(gameObject()));
    if (auto* loading = loadingPage()) loading->resetLoadingSlider();
    if (uim) uim->LoadingOff();
    return true;
  }
  return false;
}

Routine MyGlbApi::DownloadFile(
    std::string url_, std::function<void(std::vector<std::uint8_t>, const std::string&)> callback) {
  const WorkInProgress busy(workInProgress_);
  ++downloadsStarted_;
  std::shared_ptr<HttpTransfer> request = sendModelRequest(scene(), url_);
  while (!request->done() && !modelWaitCutShort(scene())) {
    if (auto* loading = loadingPage()) loading->ShowLoading(0.7f * request->progress());
    co_await seconds(0.1);
  }
  if (auto* loading = loadingPage()) loading->ShowLoading(0.7f);

  if (request->done() && request->result().succeeded()) {
    callback(request->takeResult().body, url_);
  } else {
    scene().log().warning(downloadFailureText(*request));
    if (uim) uim->ToastMessage(kNetworkErrorToast, 3.0f);
    requestFailed(url_);
  }
  if (auto* loading = loadingPage()) loading->resetLoadingSlider();
  if (uim) uim->LoadingOff();
}

void MyGlbApi::LoadGlbFromBytes(std::vector<std::uint8_t> glbBytes, const std::string& url_) {
  std::shared_ptr<ModelImport> import = importFactory ? importFactory(scene()) : nullptr;
  if (!import) {
    scene().log().error("Assetbundle error: no glTF loader is set on MyGlbApi");
    if (uim) uim->ToastMessage(MyArApi::kTreatingErrorToast, 3.0f);
    requestFailed(url_);
    return;
  }
  gltf = import;
  scene().log().info("Loading glb ...");
  startRoutine(loadRoutine(std::move(import), std::move(glbBytes), url_));
}

Routine MyGlbApi::loadRoutine(std::shared_ptr<ModelImport> import,
                              std::vector<std::uint8_t> glbBytes, std::string url) {
  const WorkInProgress busy(workInProgress_);
  co_await import->load(std::move(glbBytes));
  // Recorded under the URL these bytes came from, whatever request was started since.
  gltfList.push_back(import);
  UrlsList.push_back(url);
  if (!import->loaded()) {
    scene().log().error("Loading glTF failed!");
    scene().log().error(import->error());
    if (uim) uim->ToastMessage(MyArApi::kTreatingErrorToast, 3.0f);
    requestFailed(url);
    co_return;
  }
  scene().log().info("glTF Loaded successfuly!");
  if (auto* loading = loadingPage()) loading->ShowLoading(0.8f);
  gltf = import;
  startRoutine(InstantiateMyGlb(gameObject()));
  if (auto* loading = loadingPage()) loading->resetLoadingSlider();
}

Routine MyGlbApi::InstantiateMyGlb(Ref<GameObject> parent) {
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
  holder->setActive(true);
  AddBoxCollider(*holder);
  FixMetallic(*holder);
  holder->setActive(false);

  // The previous template goes only now, so that no build ever loses the holder it works in
  // (copies already placed or shown are separate objects and stay).
  if (glbGameObject && glbGameObject != holder.get()) scene().destroyImmediate(*glbGameObject);
  glbGameObject = holder;

  if (auto* dispatcher = gameObject().getComponent<MyArApi>()) {
    auto handedOver = dispatcher->PrepareNewObjectToThrowItToArScene(glbGameObject);
    if (!handedOver) scene().log().error(handedOver.error());
  } else {
    scene().log().error("MyGlbApi: no MyArApi on " + gameObject().name() + " to hand over to");
  }
}

Bounds MyGlbApi::GetBoundsForObject(const GameObject* obj) {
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
