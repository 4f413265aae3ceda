#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/layer_names.h"
#include "platform/log.h"
#include "platform/routine_scheduler.h"
#include "platform/screen.h"

namespace habitaro {

class ArBackend;
class BoxCollider;
class DataDirectory;
class GalleryPicker;
class HttpClient;
class JobPool;
class LocationService;
class PermissionService;
class PictureResizer;
class UrlOpener;
class Vibration;
class Preferences;

struct FrameTime {
  double deltaTime = 0.0;  // duration of the last frame
  double time = 0.0;       // frame time since start: the sum of the frame durations
  double realTime = 0.0;   // real time since start
  std::uint64_t frameCount = 0;
};

// Owns every object and component and runs the frame loop. Every service a component needs is
// reached through its scene, so several scenes can live side by side (tests do).
//
// One frame: read input and the network -> start pending components -> update -> resume routines
// waiting for the next frame or for time -> late update -> layout and render -> resume end-of-frame
// routines -> destroy objects marked for end-of-frame destruction.
class Scene {
 public:
  explicit Scene(std::unique_ptr<Clock> clock = std::make_unique<SteppedClock>());
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // Objects. A new object is active and becomes the last child of `parent` (or a root).
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Deep copy with children and components. Handles inside the copy that pointed into the
  // original point to the copy's own objects; handles pointing outside stay. With
  // `keepWorldPose` the copy keeps the original's world pose, otherwise its local pose.
  GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr,
                          bool keepWorldPose = false);
  // Removes the object and its children at once.
  void destroyImmediate(GameObject& object);
  void destroyImmediate(Component& component);
  // Removes the object at the end of the frame; it stays a child until then.
  void destroy(GameObject& object);

  // While building, components are attached without lifecycle calls; endBuild() then wakes
  // every component of the active objects in hierarchy order, so that awake sees a fully wired
  // scene.
  void beginBuild();
  void endBuild();
  bool building() const { return building_; }

  std::size_t rootCount() const { return roots_.size(); }
  GameObject& root(std::size_t index) const { return *roots_.at(index); }
  // First object with that tag, depth first over the roots in order; inactive ones included.
  GameObject* findWithTag(std::string_view tag) const;
  template <class T>
  T* findComponentWithTag(std::string_view tag) const {
    GameObject* object = findWithTag(tag);
    return object ? object->getComponent<T>() : nullptr;
  }
  // First object with that name, depth first; inactive ones included.
  GameObject* findByName(std::string_view name) const;

  void runFrame();
  // Drawing is supplied by the app (a renderer) after the layout pass; headless runs need none.
  void setRenderer(std::function<void(Scene&)> renderer) { renderer_ = std::move(renderer); }
  // Lays out the UI now (the frame loop does this before drawing).
  void runLayout();

  const FrameTime& time() const { return time_; }
  Clock& clock() { return *clock_; }
  Input& input() { return input_; }
  Log& log() { return log_; }
  RoutineScheduler& routines() { return routines_; }
  LayerNames& layers() { return layers_; }
  Screen& screen() { return screen_; }
  PlatformFlavour platform() const { return platform_; }
  void setPlatform(PlatformFlavour platform) { platform_ = platform; }

  Preferences& preferences();
  void setPreferences(std::unique_ptr<Preferences> preferences);
  DataDirectory& dataDirectory();
  void setDataDirectory(std::unique_ptr<DataDirectory> dataDirectory);
  // The network; polled at the start of every frame. A scene that was given none gets a curl
  // client with the default limits on first use.
  HttpClient& http();
  void setHttp(std::unique_ptr<HttpClient> http);
  // Device services. A scene that was given none gets desktop stand-ins on first use: a position
  // of 0, 0 at once, every permission held, URLs recorded and not opened.
  LocationService& location();
  void setLocation(std::unique_ptr<LocationService> location);
  PermissionService& permissions();  // polled at the start of every frame
  void setPermissions(std::unique_ptr<PermissionService> permissions);
  UrlOpener& urlOpener();
  void setUrlOpener(std::unique_ptr<UrlOpener> urlOpener);
  // The gallery: by default a scripted one that answers only what it is told (polled at the
  // start of every frame).
  GalleryPicker& galleryPicker();
  void setGalleryPicker(std::unique_ptr<GalleryPicker> picker);
  // AR tracking; a scene that was given none has a device without AR (no planes, no hits).
  ArBackend& ar();
  void setAr(std::unique_ptr<ArBackend> ar);
  // The vibration motor; by default a recorded one of a device that has a motor.
  Vibration& vibration();
  void setVibration(std::unique_ptr<Vibration> vibration);
  // Scaling pictures to a size; by default on the GPU in a context of its own.
  PictureResizer& pictureResizer();
  void setPictureResizer(std::unique_ptr<PictureResizer> resizer);
  // Worker threads for work off the main thread (model loads, picture decodes). The app host owns
  // the pool and lends it here; it must outlive the scene, whose objects wait for their jobs as
  // they go. A scene that was lent none makes a pool of its own on first use.
  JobPool& jobs();
  void lendJobs(JobPool& pool) { jobs_ = &pool; }

  std::size_t objectCount() const { return objectCount_; }

  // The box colliders that are enabled on objects active in the hierarchy, in the order they
  // became so: what raycasts test. BoxCollider reports itself as it is enabled and disabled.
  const std::vector<BoxCollider*>& activeColliders() const { return activeColliders_; }
  void noteColliderActive(BoxCollider& collider, bool active);

 private:
  friend class GameObject;
  friend class Component;

  GameObject* findFirst(const std::function<bool(const GameObject&)>& matches) const;
  void registerComponent(Component& component);
  void wake(Component& component);
  void enable(Component& component);
  void disable(Component& component);
  void deliverActivation(const std::vector<GameObject*>& changed, bool nowActive);
  void wakeTree(GameObject& object);
  template <void (Component::*Hook)()>
  void runPhase(std::vector<Component*>& list);
  void compactLists();
  void destroyTree(GameObject& object);
  void retire(Component& component);
  void runStarts();
  GameObject& cloneTree(const GameObject& original, GameObject* parent, EntityRemap& remap,
                        std::vector<Component*>& copies);
  // One object of a copy: its fields and components, not its children.
  GameObject& copyObject(const GameObject& original, GameObject* parent, EntityRemap& remap,
                         std::vector<Component*>& copies);
  std::vector<std::shared_ptr<GameObject>>& siblingsOf(GameObject& object);

  std::unique_ptr<Clock> clock_;
  Log log_;
  RoutineScheduler routines_{log_};
  Input input_;
  LayerNames layers_;
  Screen screen_;
  PlatformFlavour platform_ = PlatformFlavour::Android;
  std::unique_ptr<Preferences> preferences_;
  std::unique_ptr<DataDirectory> dataDirectory_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<LocationService> location_;
  std::unique_ptr<PermissionService> permissions_;
  std::unique_ptr<UrlOpener> urlOpener_;
  std::unique_ptr<GalleryPicker> galleryPicker_;
  std::unique_ptr<PictureResizer> pictureResizer_;
  std::unique_ptr<ArBackend> ar_;
  std::unique_ptr<Vibration> vibration_;
  JobPool* jobs_ = nullptr;
  std::unique_ptr<JobPool> ownJobs_;
  std::function<void(Scene&)> renderer_;

  FrameTime time_;
  bool firstFrame_ = true;
  bool building_ = false;
  bool listsDirty_ = false;
  std::uint64_t nextCreationIndex_ = 0;
  std::size_t objectCount_ = 0;
  std::vector<std::shared_ptr<GameObject>> roots_;
  std::vector<Component*> updateList_;
  std::vector<Component*> lateUpdateList_;
  std::vector<Component*> layoutList_;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<GameObject>> pendingDestroy_;
  std::vector<BoxCollider*> activeColliders_;
  // Destroyed objects and components are kept until the end of the frame so that loops that
  // are walking them never touch freed memory; handles to them are already null.
  std::vector<std::shared_ptr<GameObject>> graveyard_;
  std::vector<std::shared_ptr<Component>> componentGraveyard_;
};

}  // namespace habitaro
