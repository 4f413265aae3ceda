/*
 * Keeps a row of buttons in step with the material variants of one model. Each frame update()
 * compares that model's variant names with the names last built, rebuilds the chips only when they
 * differ, then passes the chosen index to paint(). A tap runs Click_Variant(), which changes the
 * model alone; the chips pick up the new choice at the next update(). A chip's position, its name
 * suffix and its listener's index are all the variant's index.
 */
#include "content/variant_chip_row.h"

#include "platform/game_object.h"
#include "platform/gltf/material_variants.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/world/mesh_renderer.h"

namespace habitaro {

MaterialVariants* materialVariantsOf(GameObject* model) {
  if (!model) return nullptr;
  if (auto* variants = model->getComponent<MaterialVariants>()) return variants;
  return model->getComponentInChildren<MaterialVariants>();
}

void VariantChipRow::Click_Variant(int index) {
  GameObject* model = clickedModel ? clickedModel() : (shownModel ? shownModel() : nullptr);
  MaterialVariants* variants = materialVariantsOf(model);
  // An index that choose() turns down ends here, so the subscript into `names` below is reached
  // only for an accepted one.
  if (!variants || !variants->choose(index)) return;
  // The model loader shows every material of a model as non-metallic; the variant's materials,
  // new to these renderers, are shown the same way (on the renderers' own copies).
  for (MaterialVariants::Part& part : variants->parts) {
    if (!part.renderer) continue;
    for (const std::shared_ptr<Material>& material : part.renderer->materials())
      if (material) material->setFloat("metallicFactor", 0.0f);
  }
  scene().log().info("Variant " + variants->names[static_cast<std::size_t>(index)] + " shown on " +
                     model->name());
}

void VariantChipRow::update() {
  MaterialVariants* variants = materialVariantsOf(shownModel ? shownModel() : nullptr);
  static const std::vector<std::string> kNone;
  const std::vector<std::string>& names = variants ? variants->names : kNone;
  // Two models with equal name lists share the same chips: a tap looks its model up afresh, and
  // paint() follows the new model's choice.
  if (names != names_) rebuild(names);
  if (row) row->setActive(!names_.empty());
  paint(variants ? variants->chosen() : -1);
}

void VariantChipRow::rebuild(const std::vector<std::string>& names) {
  for (Ref<Button>& chip : chips_)
    if (chip) scene().destroyImmediate(chip->gameObject());
  chips_.clear();
  names_ = names;
  // Neither a chip index nor the -1 that update() passes without a model, so the next paint()
  // cannot return early on the new chips.
  painted_ = -2;
  if (!chipTemplate || !row) return;
  // Side by side, the row centred on its own middle.
  std::vector<float> widths;
  float total = 0.0f;
  for (const std::string& name : names_) {
    widths.push_back(chipPadding + chipWidthPerCharacter * static_cast<float>(name.size()));
    total += widths.back();
  }
  // One gap fewer than chips; the test for empty keeps the unsigned `size() - 1` from wrapping.
  total += chipSpacing * static_cast<float>(names_.empty() ? 0 : names_.size() - 1);
  // With the default sizes, "Red" and "Blue" are 152 and 176 wide, 344 with the gap: `left` starts
  // at -172, and the chips are centred at -96 and 84.
  float left = -total * 0.5f;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    GameObject& chip = scene().instantiate(*chipTemplate, row.get());
    chip.setName("Click_Variant:" + std::to_string(i));
    if (auto* rect = chip.getComponent<RectTransform>()) {
      rect->sizeDelta.x = widths[i];
      rect->anchoredPosition.x = left + widths[i] * 0.5f;
    }
    left += widths[i] + chipSpacing;
    if (auto* caption = chip.getComponentInChildren<Text>(true)) caption->text = names_[i];
    auto* button = chip.getComponent<Button>();
    if (button) {
      // The index is captured by value, and the Ref is tested before the call because the listener
      // may outlive the row.
      button->onClick.addListener([row = Ref<VariantChipRow>(this), index = static_cast<int>(i)] {
        if (row) row->Click_Variant(index);
      });
    }
    chip.setActive(true);
    chips_.emplace_back(button);
  }
}

void VariantChipRow::paint(int chosen) {
  // Runs every frame, so the chips are touched only when the choice changes or after a rebuild.
  if (chosen == painted_) return;
  painted_ = chosen;
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    if (!chips_[i]) continue;
    const bool isChosen = static_cast<int>(i) == chosen;
    GameObject& chip = chips_[i]->gameObject();
    if (auto* image = chip.getComponent<Image>())
      image->color = isChosen ? chosenBackground : background;
    if (auto* caption = chip.getComponentInChildren<Text>())
      caption->color = isChosen ? chosenText : text;
    // The chosen chip's check mark.
    for (std::size_t c = 0; c < chip.childCount(); ++c) {
      GameObject& mark = chip.child(c);
      if (mark.name() != "Chosen") continue;
      mark.setActive(isChosen);
      if (auto* glyph = mark.getComponent<Text>()) glyph->color = chosenText;
    }
  }
}

void VariantChipRow::remapRefs(const EntityRemap& remap) {
  chipTemplate.remap(remap);
  row.remap(remap);
  for (Ref<Button>& chip : chips_)
    chip.remap(remap);
}

}  // namespace habitaro
