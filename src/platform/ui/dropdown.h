#pragma once

#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/control.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace habitaro {

// A choice among `options`, shown in captionText. The value is an index into options, clamped to
// them; with no options it is 0 and the caption is empty. Code picks an option with setValue.
//
// With a `popup` a tap opens the list of choices: the popup is shown and `itemHolder` gets one
// copy of `itemTemplate` (an inactive object carrying a DropdownItem) per option, in order, each
// showing its option in its first text; tapping one chooses it and closes the list, and hide()
// (wired to whatever lies around the list, so a tap beside it closes it) closes it without a
// choice. Without a popup a tap moves to the next option, wrapping after the last.
//
// After changing `options`, call refreshShownValue() so that the value and caption follow.
class Dropdown : public Control {
 public:
  std::vector<std::string> options;
  Ref<Text> captionText;
  Ref<GameObject> popup;
  Ref<GameObject> itemTemplate;
  Ref<GameObject> itemHolder;
  UiEvent<int> onValueChanged;

  int value() const { return value_; }
  // Clamped to the options; fires onValueChanged when the value changes. Updates the caption.
  void setValue(int value);
  void setValueWithoutNotify(int value);
  // Clamps the value to the current options and writes its option into the caption.
  void refreshShownValue();

  // Opens the list of choices (rebuilt from the current options); nothing without a popup.
  void show();
  // Closes the list without changing the value.
  void hide();
  bool expanded() const { return popup && popup->activeSelf(); }
  // Chooses option `index` from the list and closes it.
  void choose(int index);

  void tap() override;
  void onEnable() override { refreshShownValue(); }
  void onDisable() override { hide(); }
  void start() override { refreshShownValue(); }
  void remapRefs(const EntityRemap& remap) override;

 private:
  int clamped(int value) const;

  int value_ = 0;
};

// One row of an open drop-down's list; a tap chooses its option. `checkmark`, when set, is
// active on the row of the current value.
class DropdownItem : public Control {
 public:
  Ref<Dropdown> owner;
  Ref<GameObject> checkmark;
  int index = 0;

  void tap() override;
  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
