#include "platform/ui/dropdown.h"

#include <algorithm>

namespace habitaro {

int Dropdown::clamped(int value) const {
  if (options.empty()) return 0;
  return std::clamp(value, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::setValue(int value) {
  const int before = value_;
  setValueWithoutNotify(value);
  if (value_ != before) onValueChanged.invoke(value_);
}

void Dropdown::setValueWithoutNotify(int value) {
  value_ = clamped(value);
  refreshShownValue();
}

void Dropdown::refreshShownValue() {
  value_ = clamped(value_);
  if (Text* caption = captionText.get()) {
    caption->text = options.empty() ? std::string() : options[static_cast<std::size_t>(value_)];
  }
}

void Dropdown::tap() {
  if (!responsive() || options.empty()) return;
  setValue((value_ + 1) % static_cast<int>(options.size()));
}

void Dropdown::remapRefs(const EntityRemap& remap) {
  captionText.remap(remap);
  onValueChanged.remapRefs(remap);
}

}  // namespace habitaro
