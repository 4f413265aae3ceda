#pragma once

#include <vector>

#include "platform/ar/ar_types.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"

namespace habitaro {

// Keeps one visual per detected plane of the scene's ArBackend (a copy of `planePrefab` below
// `trackablesParent`, shaped to the plane's outline) while detection goes on. Showing or hiding
// switches the visuals only; planes found later follow the state last asked for.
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

  void update() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  bool shown_ = true;
  std::vector<Ref<GameObject>> visuals_;
};

}  // namespace habitaro
