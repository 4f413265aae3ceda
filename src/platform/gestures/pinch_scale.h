#pragma once

#include <optional>

#include "platform/component.h"
#include "platform/gestures/gesture_fingers.h"

namespace habitaro {

// Two-finger pinch that scales its object uniformly with the change of the fingers' distance,
// damped by `sensitivity`: spreading the fingers from distance d0 to d multiplies the object's
// scale by (d / d0) ^ sensitivity. So 1 follows the fingers exactly, 0.3 turns a doubled distance
// into 1.23 times the size, and the scale stays positive however far the fingers close. The
// distance must first change by `startThresholdInches` (of the screen, from its dots per inch)
// before the gesture takes over; d0 is then still the distance at the press, so nothing is lost.
// Exactly two fingers pinch; touches that began over a UI widget do not count.
class PinchScale : public Component {
 public:
  float sensitivity = 1.0f;
  float startThresholdInches = 0.05f;

  void update() override;
  void onDisable() override;

 private:
  void scaleBy(float spanRatio);

  GestureFingers fingers_;
  std::optional<FollowedPair> pair_;
  bool scaling_ = false;  // the distance has passed the start threshold
};

}  // namespace habitaro
