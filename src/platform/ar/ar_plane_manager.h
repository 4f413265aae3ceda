#pragma once

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ar/ar_types.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"

namespace habitaro {

// Keeps one visual per detected plane of the scene's ArBackend (a copy of `planePrefab` below
// `trackablesParent`, shaped to the plane's outline) while detection goes on. Showing or hiding
// switches the visuals only; planes found later follow the state last asked for. A visual whose
// plane the backend no longer reports (a phone merges planes as it learns the room) is removed.
// Without a `trackablesParent` the visuals go below the manager's own object.
class ArPlaneManager : public Component {
 public:
  Ref<GameObject> planePrefab;
  Ref<GameObject> trackablesParent;

  // The detected planes (the backend's).
  const std::vector<ArPlane>& trackables() const;
  // Shows or hides the visuals of all detected planes.
  void SetTrackablesActive(bool shown);
  // The state last asked for by SetTrackablesActive (initially shown).
  bool trackablesShown() const { return shown_; }
  // The visuals' objects, one per detected plane that has one.
  std::vector<GameObject*> visualObjects() const;

  void update() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  // One plane's visual, with the plane as it was last handed to it.
  struct Visual {
    Ref<GameObject> object;
    ArPlane plane;
  };

  void follow(const std::vector<ArPlane>& planes);
  void shape(Visual& visual, const ArPlane& plane);

  bool shown_ = true;
  bool warnedUnwired_ = false;
  std::vector<Visual> visuals_;
  // Scratch tables of follow(), kept so that a frame allocates nothing once they have grown.
  std::unordered_set<TrackableId> reportedIds_;
  std::unordered_map<TrackableId, std::size_t> visualOf_;  // index into visuals_
};

}  // namespace habitaro
