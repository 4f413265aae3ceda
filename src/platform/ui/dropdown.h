#pragma once

#include <string>
#include <vector>

#include "platform/ref.h"
#include "platform/ui/control.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace habitaro {

// A choice among `options`, shown in captionText. There is no popup list: a tap moves to the
// next option, wrapping after the last, and code picks an option with setValue. The value is an
// index into options, clamped to them; with no options it is 0 and the caption is empty.
//
// After changing `options`, call refreshShownValue() so that the value and caption follow.
class Dropdown : public Control {
 public:
  std::vector<std::string> options;
  Ref<Text> captionText;
  UiEvent<int> onValueChanged;

  int value() const { return value_; }
  // Clamped to the options; fires onValueChanged when the value changes. Updates the caption.
  void setValue(int value);
  void setValueWithoutNotify(int value);
  // Clamps the value to the current options and writes its option into the caption.
  void refreshShownValue();

  void tap() override;
  void onEnable() override { refreshShownValue(); }
  void start() override { refreshShownValue(); }
  void remapRefs(const EntityRemap& remap) override;

 private:
  int clamped(int value) const;

  int value_ = 0;
};

}  // namespace habitaro
