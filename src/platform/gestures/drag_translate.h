#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/world/camera.h"

namespace habitaro {

// One-finger drag that moves its object over the horizontal plane at the object's height: each
// frame the finger's previous and current screen points are cast through `camera` onto that plane
// and the object moves by the difference, so it follows the finger as `camera` sees the floor.
// A touch that began over a UI widget is not a drag. Moves start once the finger has left its
// press point by `startThresholdPixels`; the way to there is not lost.
class DragTranslate : public Component {
 public:
  Ref<Camera> camera;
  float startThresholdPixels = 8.0f;

  void update() override;
  void onDisable() override;
  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
