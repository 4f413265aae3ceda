#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui/color.h"
#include "platform/ui/graphic.h"

namespace habitaro {

// Shows which of a row of buttons stands for where the user is (the room filter in force, the
// bottom menu's tab of the page shown): after every update of the frame it asks `chosen` for the
// index of that button, or none, and paints the chosen one's background and texts in the
// highlight colours and the others in the colours they had when added.
class ChosenHighlight : public Component {
 public:
  // Null: no option is chosen.
  std::function<std::optional<int>()> chosen;
  // Unset: the chosen option's background keeps its own colour.
  std::optional<Color> chosenBackground;
  Color chosenText;

  // An option: the button's background and the texts drawn on it, in their colours of now.
  void addOption(Graphic* background, std::vector<Graphic*> texts);
  // The option painted as chosen, if any, as of the last late update.
  std::optional<int> shown() const { return shown_; }

  void lateUpdate() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  struct Painted {
    Ref<Graphic> graphic;
    Color rest;
  };
  struct Option {
    Painted background;
    std::vector<Painted> texts;
  };
  void paint(Option& option, bool isChosen) const;

  std::vector<Option> options_;
  std::optional<int> shown_;
  bool painted_ = false;
};

}  // namespace habitaro
