#pragma once

#include "platform/component.h"

namespace habitaro {

// Two-finger twist that turns its object about the object's own downward axis by the twist
// angle times `sensitivity`. The fingers must first turn `startThresholdDegrees` together before
// the gesture takes over, so that resting fingers do not jitter the object. Touches that began
// over a UI widget do not count.
class TwistRotate : public Component {
 public:
  float sensitivity = 1.0f;
  float startThresholdDegrees = 15.0f;

  void update() override;
  void onDisable() override;
};

}  // namespace habitaro
