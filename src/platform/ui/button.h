#pragma once

#include "platform/ui/control.h"
#include "platform/ui/ui_event.h"

namespace habitaro {

class Button : public Control {
 public:
  UiEvent<> onClick;
  // The main action of its form: Enter in one of the form's fields presses it (EventSystem).
  bool isDefault = false;

  // What a tap does: invokes onClick when interactable and active.
  void press();
  void tap() override { press(); }
  void remapRefs(const EntityRemap& remap) override { onClick.remapRefs(remap); }
};

}  // namespace habitaro
