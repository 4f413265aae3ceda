/*
 * Keeps a set of options painted for one chosen index: each option's resting colours are recorded
 * as it is added, and a late update repaints only when the index differs from the last one
 * painted.
 */
#include "scene/chosen_highlight.h"

namespace habitaro {

void ChosenHighlight::addOption(Graphic* background, std::vector<Graphic*> texts) {
  Option option;
  if (background) option.background = {Ref<Graphic>(background), background->color};
  for (Graphic* text : texts) {
    if (text) option.texts.push_back({Ref<Graphic>(text), text->color});
  }
  options_.push_back(std::move(option));
  // Forces a repaint at the next late update even if the index is unchanged, so a new option that
  // is already chosen gets its highlight.
  painted_ = false;
}

void ChosenHighlight::lateUpdate() {
  std::optional<int> now = chosen ? chosen() : std::nullopt;
  // An index outside the list counts as none: with 3 options, -1 or 3 highlights nothing.
  if (now && (*now < 0 || *now >= static_cast<int>(options_.size()))) now.reset();
  if (painted_ && now == shown_) return;
  for (std::size_t i = 0; i < options_.size(); ++i)
    paint(options_[i], now == static_cast<int>(i));
  shown_ = now;
  painted_ = true;
}

void ChosenHighlight::paint(Option& option, bool isChosen) const {
  if (Graphic* background = option.background.graphic.get()) {
    background->color = isChosen && chosenBackground ? *chosenBackground : option.background.rest;
  }
  for (Painted& text : option.texts) {
    if (Graphic* graphic = text.graphic.get()) graphic->color = isChosen ? chosenText : text.rest;
  }
}

void ChosenHighlight::remapRefs(const EntityRemap& remap) {
  for (Option& option : options_) {
    option.background.graphic.remap(remap);
    for (Painted& text : option.texts)
      text.graphic.remap(remap);
  }
}

}  // namespace habitaro
