#pragma once

#include <optional>

#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/gestures/gesture_fingers.h"
#include "platform/ref.h"
#include "platform/world/camera.h"

namespace habitaro {

// One-finger drag that moves its object over the horizontal plane at the object's height (or at
// `planeHeight` when set): each frame the finger's previous and current screen points are cast
// through `camera` onto that plane and the object moves by the difference, so it follows the
// finger as `camera` sees the floor.
// The camera need not be enabled (a camera that only measures never draws). A touch that began
// over a UI widget is not a drag, and neither are two or more fingers; a finger left over after
// them starts a drag of its own. Moves start once the finger has left its press point by
// `startThresholdPixels`; the way to there is not lost.
class DragTranslate : public Component {
 public:
  Ref<Camera> camera;
  float startThresholdPixels = 8.0f;
  // The world height of the floor the object stands on, for an object that does not stay on it
  // while it is dragged (one that bobs): measured at its own changing height, the drag would be
  // short by the part of the camera's height that it rises.
  std::optional<float> planeHeight;

  void update() override;
  void onDisable() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  void moveBetween(glm::vec2 from, glm::vec2 to);

  GestureFingers fingers_;
  std::optional<FollowedFinger> finger_;
  bool moving_ = false;  // the finger has passed the start threshold
};

}  // namespace habitaro
