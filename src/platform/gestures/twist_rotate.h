#pragma once

#include <optional>

#include "platform/component.h"
#include "platform/gestures/gesture_fingers.h"

namespace habitaro {

// Two-finger twist that turns its object about the object's own downward axis by the twist angle
// times `sensitivity`. The twist angle is the turn of the line between the fingers, clockwise as
// the user sees the screen, so that seen from above the object turns with the fingers. The fingers
// must first turn `startThresholdDegrees` together before the gesture takes over, so that resting
// fingers do not jitter the object; the turn to there is not lost. Exactly two fingers twist;
// touches that began over a UI widget do not count.
class TwistRotate : public Component {
 public:
  float sensitivity = 1.0f;
  float startThresholdDegrees = 15.0f;

  void update() override;
  void onDisable() override;

 private:
  void turn(float clockwiseDegrees);

  GestureFingers fingers_;
  std::optional<FollowedPair> pair_;
  float twisted_ = 0.0f;  // degrees turned since the pair came down, until the gesture starts
  bool turning_ = false;
};

}  // namespace habitaro
