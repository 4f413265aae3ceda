/*
 * Keeps a selected index inside the options, mirrors it into a caption and builds the rows it can
 * be picked from. The setters share one path through the clamp and the caption, and setValue alone
 * adds the notification. Each row points back to its drop-down and holds its index, so a tap on a
 * row arrives at choose.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/scene.h"

namespace habitaro {

int Dropdown::clamped(int value) const {
  // Without this the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  if (options.empty()) return 0;
  return std::clamp(value, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::setValue(int value) {
  const int before = value_;
  setValueWithoutNotify(value);
  // Compared after clamping: with three options and the value at 2, setValue(7) fires nothing.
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

void Dropdown::show() {
  GameObject* holder = itemHolder.get();
  if (!popup || !holder || !itemTemplate) return;
  while (holder->childCount() > 0)
    scene().destroyImmediate(holder->child(holder->childCount() - 1));
  for (std::size_t i = 0; i < options.size(); ++i) {
    GameObject& row = scene().instantiate(*itemTemplate, holder);
    row.setName(options[i]);
    if (auto* item = row.getComponent<DropdownItem>()) {
      item->owner = this;
      item->index = static_cast<int>(i);
      if (item->checkmark) item->checkmark->setActive(static_cast<int>(i) == value_);
    }
    if (auto* text = row.getComponentInChildren<Text>(true)) text->text = options[i];
    // The copy comes from an inactive template, so it goes live only once its owner, index and
    // text are set.
    row.setActive(true);
  }
  popup->setActive(true);
}

void Dropdown::hide() {
  if (popup) popup->setActive(false);
}

void Dropdown::choose(int index) {
  setValue(index);
  hide();
}

void Dropdown::tap() {
  if (!responsive() || options.empty()) return;
  if (popup) {
    expanded() ? hide() : show();
    return;
  }
  setValue((value_ + 1) % static_cast<int>(options.size()));
}

void Dropdown::remapRefs(const EntityRemap& remap) {
  captionText.remap(remap);
  popup.remap(remap);
  itemTemplate.remap(remap);
  itemHolder.remap(remap);
  onValueChanged.remapRefs(remap);
}

void DropdownItem::tap() {
  if (!responsive()) return;
  if (Dropdown* dropdown = owner.get()) dropdown->choose(index);
}

void DropdownItem::remapRefs(const EntityRemap& remap) {
  owner.remap(remap);
  checkmark.remap(remap);
}

}  // namespace habitaro
