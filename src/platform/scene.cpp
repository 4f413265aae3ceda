#include "platform/scene.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/ar/ar_backend.h"
#include "platform/data_dir.h"
#include "platform/device/scripted_gallery_picker.h"
#include "platform/device/stand_in_devices.h"
#include "platform/device/vibration.h"
#include "platform/http/curl_http_client.h"
#include "platform/jobs/job_pool.h"
#include "platform/preferences.h"
#include "platform/render/picture_resizer.h"
#include "platform/tree_walk.h"

namespace habitaro {

Scene::Scene(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {}

Scene::~Scene() {
  // Give every component its onDisable and onDestroy while the rest of the scene still exists;
  // routines end before the components they belong to.
  while (!roots_.empty())
    destroyImmediate(*roots_.back());
  pendingDestroy_.clear();
  // These lists hold raw pointers, so they are emptied before the graveyards let go of the
  // components.
  updateList_.clear();
  lateUpdateList_.clear();
  layoutList_.clear();
  graveyard_.clear();
  componentGraveyard_.clear();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  auto object = std::make_shared<GameObject>(*this, std::move(name));
  GameObject& created = *object;
  created.parent_ = parent;
  created.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
  siblingsOf(created).push_back(std::move(object));
  created.reportToParent();
  if (parent && parent->ending()) {
    // Hung under an object that is going away: it goes with it, without ever running.
    created.destroying_ = true;
    created.endLife();
    return created;
  }
  ++objectCount_;
  return created;
}

std::vector<std::shared_ptr<GameObject>>& Scene::siblingsOf(GameObject& object) {
  return object.parent_ ? object.parent_->children_ : roots_;
}

// Indices only grow and entries are appended, so each phase list is in creation order. The phases
// are bits, so one component can be in several lists.
void Scene::registerComponent(Component& component) {
  component.creationIndex_ = nextCreationIndex_++;
  if (component.phases_ & kPhaseUpdate) updateList_.push_back(&component);
  if (component.phases_ & kPhaseLateUpdate) lateUpdateList_.push_back(&component);
  if (component.phases_ & kPhaseLayout) layoutList_.push_back(&component);
}

void Scene::wake(Component& component) {
  if (component.awoken_ || component.ending()) return;
  // Set before the callback, so that an awake() which leads back here does not run twice.
  component.awoken_ = true;
  component.awake();
}

void Scene::noteColliderActive(BoxCollider& collider, bool active) {
  auto found = std::find(activeColliders_.begin(), activeColliders_.end(), &collider);
  if (active) {
    if (found == activeColliders_.end()) activeColliders_.push_back(&collider);
  } else if (found != activeColliders_.end()) {
    activeColliders_.erase(found);
  }
}

void Scene::enable(Component& component) {
  if (!component.awoken_ || component.enableDelivered_ || component.ending() ||
      !component.isActiveAndEnabled()) {
    return;
  }
  component.enableDelivered_ = true;
  component.runsEachFrame_ = component.started_;
  if (!component.started_) pendingStart_.emplace_back(&component);
  component.onEnable();
}

void Scene::disable(Component& component) {
  if (!component.enableDelivered_) return;
  component.enableDelivered_ = false;
  component.runsEachFrame_ = false;
  component.onDisable();
}

void Scene::deliverActivation(const std::vector<GameObject*>& changed, bool nowActive) {
  // Callbacks may change the tree; act only on objects still alive and still in the new state.
  std::vector<Ref<GameObject>> objects(changed.begin(), changed.end());
  for (const auto& ref : objects) {
    GameObject* object = ref.get();
    if (!object || object->activeInHierarchy_ != nowActive) continue;
    // A copy, because callbacks may add or remove components; its shared pointers also keep them
    // alive during the loop.
    auto components = object->components_;
    for (const auto& component : components) {
      if (component->isDestroyed()) continue;
      if (nowActive) {
        wake(*component);
        enable(*component);
      } else {
        disable(*component);
        // Runs even when no onDisable was due, so a component that was itself disabled also loses
        // its routines. Coming after onDisable, it ends routines started there as well.
        component->stopAllRoutines();
      }
    }
  }
}

void Scene::wakeTree(GameObject& top) {
  // Depth first in child order, with a stack of its own: trees can be deeper than the call stack.
  // Each object's children are taken as they are once its own components have woken; the stack
  // holds them, so one that a callback destroys keeps its memory until it is passed over.
  std::vector<std::shared_ptr<GameObject>> pending;
  auto visit = [&](GameObject& object) {
    if (!object.activeInHierarchy_ || object.isDestroyed()) return;
    Ref<GameObject> keep(object);
    auto components = object.components_;
    for (const auto& component : components) {
      wake(*component);
      enable(*component);
    }
    if (!keep) return;
    for (auto it = object.children_.rbegin(); it != object.children_.rend(); ++it)
      pending.push_back(*it);
  };
  visit(top);
  while (!pending.empty()) {
    std::shared_ptr<GameObject> object = std::move(pending.back());
    pending.pop_back();
    visit(*object);
  }
}

// Until endBuild, instantiate leaves its copies asleep, so callbacks first run when the whole
// scene is in place. This is a flag and not a counter: the first endBuild ends the build, however
// many times it was begun.
void Scene::beginBuild() {
  building_ = true;
}

void Scene::endBuild() {
  // Cleared before the waking, so that copies made by an awake() are woken at once.
  building_ = false;
  auto roots = roots_;
  for (const auto& root : roots)
    wakeTree(*root);
}

GameObject* Scene::findFirst(const std::function<bool(const GameObject&)>& matches) const {
  // Depth first in child order, without recursion: scenes can be deep.
  std::vector<GameObject*> stack;
  // Pushed in reverse so that the first root is popped first. With roots A and D, and B and C
  // under A, the order is A, B, C, D. Inactive objects are searched too.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
    stack.push_back(it->get());
  while (!stack.empty()) {
    GameObject* object = stack.back();
    stack.pop_back();
    if (matches(*object)) return object;
    for (auto it = object->children_.rbegin(); it != object->children_.rend(); ++it) {
      stack.push_back(it->get());
    }
  }
  return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  return findFirst([&](const GameObject& object) { return object.tag_ == tag; });
}

GameObject* Scene::findByName(std::string_view name) const {
  return findFirst([&](const GameObject& object) { return object.name_ == name; });
}

GameObject& Scene::cloneTree(const GameObject& original, GameObject* parent, EntityRemap& remap,
                             std::vector<Component*>& copies) {
  // Depth first in child order (so the copies' components are registered in the original's
  // order), with a stack of its own: trees can be deeper than the call stack.
  struct Step {
    const GameObject* original;
    GameObject* parent;
  };
  std::vector<Step> pending{{&original, parent}};
  GameObject* copyRoot = nullptr;
  while (!pending.empty()) {
    const Step step = pending.back();
    pending.pop_back();
    GameObject& copy = copyObject(*step.original, step.parent, remap, copies);
    if (!copyRoot) copyRoot = &copy;
    // A copy placed inside its original is skipped, so only the tree as it was before the call
    // is copied.
    const auto& children = step.original->children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (it->get() != copyRoot) pending.push_back({it->get(), &copy});
    }
  }
  return *copyRoot;
}

GameObject& Scene::copyObject(const GameObject& original, GameObject* parent, EntityRemap& remap,
                              std::vector<Component*>& copies) {
  GameObject& copy = createObject(original.name_, parent);
  remap[&original] = &copy;
  copy.tag_ = original.tag_;
  copy.layer_ = original.layer_;
  copy.activeSelf_ = original.activeSelf_;
  copy.activeInHierarchy_ = copy.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
  copy.transform_.setLocalPosition(original.transform_.localPosition());
  copy.transform_.setLocalRotation(original.transform_.localRotation());
  copy.transform_.setLocalScale(original.transform_.localScale());
  for (const auto& component : original.components_) {
    if (component->isDestroyed()) continue;
    if (!component->cloner_) {
      throw std::logic_error("instantiate: a component of " + original.name_ + " cannot be copied");
    }
    std::shared_ptr<Component> cloned = component->cloner_(*component);
    Component& attached = *cloned;
    attached.owner_ = &copy;
    copy.components_.push_back(std::move(cloned));
    registerComponent(attached);
    remap[component.get()] = &attached;
    copies.push_back(&attached);
  }
  return copy;
}

GameObject& Scene::instantiate(const GameObject& original, GameObject* parent, bool keepWorldPose) {
  // Sized for the whole tree up front: a model of many thousand objects would otherwise make the
  // map and the list grow (and rehash) many times over.
  std::size_t objects = 0;
  std::size_t components = 0;
  walkTree(original, [&](const GameObject& object) {
    ++objects;
    components += object.components_.size();
    return TreeWalk::Descend;
  });
  EntityRemap remap;
  remap.reserve(objects + components);
  std::vector<Component*> copies;
  copies.reserve(components);
  const glm::mat4 world = original.transform_.localToWorld();
  GameObject& copy = cloneTree(original, parent, remap, copies);
  for (Component* component : copies)
    component->remapRefs(remap);
  if (keepWorldPose) copy.transform_.setWorldMatrix(world);
  if (!building_) wakeTree(copy);
  return copy;
}

void Scene::destroyTree(GameObject& top) {
  // Children first, so that a component's onDestroy still finds its parent in place; with a stack
  // of its own, as trees can be deeper than the call stack. Each entry holds the list of its
  // object's children as it was when the object was reached, which keeps them in memory while
  // callbacks run. A child that a callback moved elsewhere meanwhile is no longer part of this
  // tree.
  struct Level {
    GameObject* object;
    std::vector<std::shared_ptr<GameObject>> children;
    std::size_t next = 0;
  };
  std::vector<Level> pending;
  auto reach = [&](GameObject& object) {
    // Marked first: callbacks below that destroy this object again (or an ancestor, which comes
    // back down here) must not deliver anything twice.
    object.destroying_ = true;
    pending.push_back({&object, object.children_});
  };
  reach(top);
  while (!pending.empty()) {
    Level& level = pending.back();
    if (level.next < level.children.size()) {
      GameObject& child = *level.children[level.next++];
      if (child.parent_ == level.object && !child.ending()) reach(child);
      continue;
    }
    GameObject& object = *level.object;
    auto components = object.components_;
    for (const auto& component : components)
      retire(*component);
    object.endLife();
    --objectCount_;
    pending.pop_back();
  }
}

void Scene::retire(Component& component) {
  if (component.ending()) return;
  component.destroying_ = true;
  disable(component);
  component.stopAllRoutines();
  if (component.awoken_) component.onDestroy();
  if (component.owner_->foundRect_ == &component) component.owner_->foundRect_ = nullptr;
  component.endLife();
}

void Scene::destroyImmediate(GameObject& object) {
  if (object.ending()) return;
  destroyTree(object);
  auto& siblings = siblingsOf(object);
  auto found = std::find_if(siblings.begin(), siblings.end(),
                            [&](const auto& sibling) { return sibling.get() == &object; });
  if (found != siblings.end()) {
    graveyard_.push_back(std::move(*found));
    siblings.erase(found);
  }
  object.reportToParent();
  listsDirty_ = true;
}

void Scene::destroyImmediate(Component& component) {
  if (component.ending()) return;
  retire(component);
  auto& list = component.owner_->components_;
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const auto& entry) { return entry.get() == &component; });
  if (found != list.end()) {
    componentGraveyard_.push_back(std::move(*found));
    list.erase(found);
  }
  component.owner_->reportToParent();
  listsDirty_ = true;
}

// Puts the destruction off to the end of the frame, after the end-of-frame routines. Queuing an
// object twice is harmless, as the second request finds it already ending or gone.
void Scene::destroy(GameObject& object) {
  if (!object.ending()) pendingDestroy_.emplace_back(&object);
}

template <void (Component::*Hook)()>
void Scene::runPhase(std::vector<Component*>& list) {
  // Components added during the phase are appended; they have not started, so they wait for
  // the next frame, and the walk stops at the end the list had. Destroyed ones stay in the list
  // (their memory too) until compactLists; they are disabled on the way, so the one flag tells
  // every component to skip.
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* component = list[i];
    if (component->runsEachFrame_) (component->*Hook)();
  }
}

void Scene::runStarts() {
  // In creation order, like every phase, whatever order the components were enabled in. One that
  // a start() enables joins this frame's start phase in a further round. A component destroyed by
  // an earlier start() keeps its memory until the end of the frame, so the raw pointers taken
  // here stay valid for the round.
  std::vector<std::pair<std::uint64_t, Component*>> batch;
  while (!pendingStart_.empty()) {
    batch.clear();
    for (const auto& ref : pendingStart_) {
      if (Component* component = ref.get())
        batch.emplace_back(component->creationIndex_, component);
    }
    pendingStart_.clear();
    if (!std::is_sorted(batch.begin(), batch.end())) std::sort(batch.begin(), batch.end());
    for (const auto& [index, component] : batch) {
      if (component->isDestroyed() || component->started_ || !component->enableDelivered_) continue;
      component->started_ = true;
      component->runsEachFrame_ = true;
      component->start();
    }
  }
}

// Unlike the other phases this does not ask for started_: a component enabled during an update is
// laid out and drawn in that frame, before its start() has run.
void Scene::runLayout() {
  for (std::size_t i = 0; i < layoutList_.size(); ++i) {
    Component* component = layoutList_[i];
    if (component->enableDelivered_ && !component->isDestroyed()) component->layout();
  }
}

// Reads the components it removes, so it has to run before the graveyards are cleared, and outside
// the phases, whose indices it would shift.
void Scene::compactLists() {
  auto dead = [](const Component* component) { return component->isDestroyed(); };
  std::erase_if(updateList_, dead);
  std::erase_if(lateUpdateList_, dead);
  std::erase_if(layoutList_, dead);
  listsDirty_ = false;
}

void Scene::runFrame() {
  time_.deltaTime = clock_->frameDelta();
  if (!firstFrame_) time_.time += time_.deltaTime;
  firstFrame_ = false;
  time_.realTime = clock_->realTime();
  ++time_.frameCount;
  routines_.setFrameTime(time_.time);

  input_.beginFrame();
  if (http_) http_->poll();
  if (permissions_) permissions_->poll();
  if (galleryPicker_) galleryPicker_->poll();

  runStarts();
  runPhase<&Component::update>(updateList_);
  routines_.resumeFrameWaits();
  runPhase<&Component::lateUpdate>(lateUpdateList_);
  runLayout();
  if (renderer_) renderer_(*this);
  routines_.resumeEndOfFrame();

  auto pending = std::move(pendingDestroy_);
  pendingDestroy_.clear();
  for (const auto& ref : pending) {
    if (GameObject* object = ref.get()) destroyImmediate(*object);
  }
  if (listsDirty_) compactLists();
  graveyard_.clear();
  componentGraveyard_.clear();
}

JobPool& Scene::jobs() {
  if (!jobs_) {
    ownJobs_ = std::make_unique<JobPool>();
    jobs_ = ownJobs_.get();
  }
  return *jobs_;
}

// Like most services here, created on first use unless one was set before.
HttpClient& Scene::http() {
  if (!http_) http_ = std::make_unique<CurlHttpClient>();
  return *http_;
}

// Destroys the previous client, so a reference obtained from http() must not be kept across this
// call. Passing null brings the default back at the next use; the other setters with a default
// work alike.
void Scene::setHttp(std::unique_ptr<HttpClient> http) {
  http_ = std::move(http);
}

ArBackend& Scene::ar() {
  if (!ar_) ar_ = std::make_unique<NoArBackend>();
  return *ar_;
}

void Scene::setAr(std::unique_ptr<ArBackend> ar) {
  ar_ = std::move(ar);
}

Vibration& Scene::vibration() {
  if (!vibration_) vibration_ = std::make_unique<RecordedVibration>();
  return *vibration_;
}

void Scene::setVibration(std::unique_ptr<Vibration> vibration) {
  vibration_ = std::move(vibration);
}

LocationService& Scene::location() {
  if (!location_) {
    // The default reads the scene's time through `this`, so it follows frames and not the wall
    // clock.
    location_ = std::make_unique<ConfiguredLocationService>(ConfiguredLocationService::Setup{},
                                                            [this] { return time_.time; });
  }
  return *location_;
}

void Scene::setLocation(std::unique_ptr<LocationService> location) {
  location_ = std::move(location);
}

PermissionService& Scene::permissions() {
  if (!permissions_) permissions_ = std::make_unique<ConfiguredPermissionService>();
  return *permissions_;
}

void Scene::setPermissions(std::unique_ptr<PermissionService> permissions) {
  permissions_ = std::move(permissions);
}

UrlOpener& Scene::urlOpener() {
  if (!urlOpener_) urlOpener_ = std::make_unique<RecordingUrlOpener>();
  return *urlOpener_;
}

void Scene::setUrlOpener(std::unique_ptr<UrlOpener> urlOpener) {
  urlOpener_ = std::move(urlOpener);
}

GalleryPicker& Scene::galleryPicker() {
  if (!galleryPicker_) galleryPicker_ = std::make_unique<ScriptedGalleryPicker>();
  return *galleryPicker_;
}

void Scene::setGalleryPicker(std::unique_ptr<GalleryPicker> picker) {
  galleryPicker_ = std::move(picker);
}

PictureResizer& Scene::pictureResizer() {
  if (!pictureResizer_) {
    pictureResizer_ = std::make_unique<GlPictureResizer>(GlPictureResizer::Context::Own);
  }
  return *pictureResizer_;
}

void Scene::setPictureResizer(std::unique_ptr<PictureResizer> resizer) {
  pictureResizer_ = std::move(resizer);
}

// Has no default, unlike the services above: setPreferences must come first.
Preferences& Scene::preferences() {
  if (!preferences_) throw std::logic_error("the scene has no preferences");
  return *preferences_;
}

void Scene::setPreferences(std::unique_ptr<Preferences> preferences) {
  preferences_ = std::move(preferences);
}

// Needs setDataDirectory first, in the same way.
DataDirectory& Scene::dataDirectory() {
  if (!dataDirectory_) throw std::logic_error("the scene has no data directory");
  return *dataDirectory_;
}

void Scene::setDataDirectory(std::unique_ptr<DataDirectory> dataDirectory) {
  dataDirectory_ = std::move(dataDirectory);
}

}  // namespace habitaro
