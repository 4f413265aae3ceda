/*
 * Flips a stored flag, shows or hides the mark object to match, and notifies listeners last, so
 * they already see the new state.
 */
#include "platform/ui/toggle.h"

namespace habitaro {

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  setIsOnWithoutNotify(on);
  onValueChanged.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  showState();
}

void Toggle::tap() {
  if (responsive()) setIsOn(!isOn_);
}

void Toggle::showState() {
  if (GameObject* mark = graphic.get()) mark->setActive(isOn_);
}

void Toggle::remapRefs(const EntityRemap& remap) {
  graphic.remap(remap);
  onValueChanged.remapRefs(remap);
}

}  // namespace habitaro
