#pragma once

#include "platform/component.h"
#include "platform/ui/color.h"

namespace habitaro {

// A widget the pointer can tap (button, toggle, drop-down, input field). The event system taps
// the nearest enabled control on the hit object or its ancestors; one that is not interactable
// still takes the tap and does nothing with it, so a greyed-out button never lets a tap through
// to whatever lies behind it.
//
// While the pointer holds a responsive control down (and has not turned the press into a drag),
// the control looks pressed: the first enabled Graphic on its own object shows pressedColor() of
// its colour, and gets its colour back when the press ends, unless something gave it another
// colour meanwhile (then that colour stays).
class Control : public Component {
 public:
  bool interactable = true;

  // Interactable, and enabled on an object active in the hierarchy.
  bool responsive() const { return interactable && isActiveAndEnabled(); }

  // What a tap does. Does nothing when not responsive.
  virtual void tap() = 0;

  // Called by the event system when a press on this control begins and when it ends.
  void setPressed(bool pressed);
  bool pressed() const { return pressed_; }

  // What a graphic of colour `rest` shows while its control is held: a step darker, and a faint
  // shade where the graphic is clear (a text-only button), so every control shows the press.
  static Color pressedColor(Color rest);

 private:
  bool pressed_ = false;
  Color restColor_;
  Color shownColor_;
};

}  // namespace habitaro
