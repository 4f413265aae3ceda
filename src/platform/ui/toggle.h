#pragma once

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/control.h"
#include "platform/ui/ui_event.h"

namespace habitaro {

// An on/off switch; a tap flips it. `graphic` (the check mark) is active exactly while it is on;
// the toggle starts off.
class Toggle : public Control {
 public:
  Ref<GameObject> graphic;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Fires onValueChanged when the state changes.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);

  void tap() override;
  // Wiring may come after the component was added; show the state once it is in place.
  void onEnable() override { showState(); }
  void start() override { showState(); }
  void remapRefs(const EntityRemap& remap) override;

 private:
  void showState();

  bool isOn_ = false;
};

}  // namespace habitaro
