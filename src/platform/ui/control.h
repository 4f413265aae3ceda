#pragma once

#include "platform/component.h"

namespace habitaro {

// A widget the pointer can tap (button, toggle, drop-down, input field). The event system taps
// the nearest enabled control on the hit object or its ancestors; one that is not interactable
// still takes the tap and does nothing with it, so a greyed-out button never lets a tap through
// to whatever lies behind it.
class Control : public Component {
 public:
  bool interactable = true;

  // Interactable, and enabled on an object active in the hierarchy.
  bool responsive() const { return interactable && isActiveAndEnabled(); }

  // What a tap does. Does nothing when not responsive.
  virtual void tap() = 0;
};

}  // namespace habitaro
