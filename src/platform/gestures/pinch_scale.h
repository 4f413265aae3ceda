#pragma once

#include "platform/component.h"

namespace habitaro {

// Two-finger pinch that scales its object uniformly with the change of the fingers' distance,
// damped by `sensitivity` (1 follows the fingers exactly). The distance must first change by
// `startThresholdInches` (of the screen, from its dots per inch) before the gesture takes over.
// Touches that began over a UI widget do not count.
class PinchScale : public Component {
 public:
  float sensitivity = 1.0f;
  float startThresholdInches = 0.05f;

  void update() override;
  void onDisable() override;
};

}  // namespace habitaro
