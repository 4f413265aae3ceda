#pragma once

#include "platform/ui/control.h"
#include "platform/ui/ui_event.h"

namespace habitaro {

class Button : public Control {
 public:
  UiEvent<> onClick;

  // What a tap does: invokes onClick when interactable and active.
  void press();
  void tap() override { press(); }
  void remapRefs(const EntityRemap& remap) override { onClick.remapRefs(remap); }
};

}  // namespace habitaro
