#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui/color.h"

namespace habitaro {

class Button;
class GameObject;
class MaterialVariants;

// A row of chips, one for each material variant of a model (a file's fabrics), named
// `Click_Variant:N` with N from 0 in the file's order. A tap shows that variant on the model: its
// renderers switch to the variant's materials, which were loaded with the model, so nothing is
// loaded again. The model keeps its variant while it is shown; the chip of its variant is painted
// as chosen, and shows its child named "Chosen" (a check mark) while the others hide theirs.
//
// Each frame the row asks `shownModel` for the model whose variants it shows (none: the row
// hides), and rebuilds its chips from `chipTemplate` when that model's variants are not the ones
// shown. A tap acts on `clickedModel` (the camera view's tools give the model selected when the
// finger came down), or on the shown model when that is unset.
class VariantChipRow : public Component {
 public:
  std::function<GameObject*()> shownModel;
  std::function<GameObject*()> clickedModel;
  // An inactive button with a text child, copied for each chip into `row`.
  Ref<GameObject> chipTemplate;
  Ref<GameObject> row;
  // The chips' width: `chipPadding` plus `chipWidthPerCharacter` for each character of the name.
  float chipPadding = 80.0f;
  float chipWidthPerCharacter = 24.0f;
  float chipSpacing = 16.0f;
  Color chosenBackground;
  Color chosenText;
  Color background;
  Color text;

  void Click_Variant(int index);
  // The names the chips show now, in their order (empty while the row hides).
  const std::vector<std::string>& shownNames() const { return names_; }

  void update() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  void rebuild(const std::vector<std::string>& names);
  void paint(int chosen);

  std::vector<std::string> names_;
  std::vector<Ref<Button>> chips_;
  int painted_ = -2;
};

// The MaterialVariants of a model: on the model's root or below it; null when it has none.
MaterialVariants* materialVariantsOf(GameObject* model);

}  // namespace habitaro
