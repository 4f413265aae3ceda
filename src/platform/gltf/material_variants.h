#pragma once

// A model's material variants (a file's KHR_materials_variants: the fabrics of one sofa), on the
// root object the import builds the model under. Choosing one swaps the materials its renderers
// show for the variant's, which the import made with the others: nothing is loaded again. A
// copy of the model (instantiate) chooses on its own renderers, starting from the original's
// choice.

#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/world/material.h"

namespace habitaro {

class Renderer;

class MaterialVariants : public Component {
 public:
  // Per variant, the materials of each of a renderer's sub-meshes.
  using VariantSlots = std::vector<std::vector<std::shared_ptr<Material>>>;
  struct Part {
    Ref<Renderer> renderer;
    std::shared_ptr<const VariantSlots> variants;
    // The file's own materials, shown while no variant is chosen.
    std::vector<std::shared_ptr<Material>> original;
  };

  std::vector<std::string> names;  // in the file's order
  std::vector<Part> parts;

  // The chosen variant, -1 while the renderers show the file's own materials.
  int chosen() const { return chosen_; }
  // Shows variant `index` (-1: the file's own materials) on every part; false, changing nothing,
  // for an index out of range.
  bool choose(int index);

  void remapRefs(const EntityRemap& remap) override;

 private:
  int chosen_ = -1;
};

}  // namespace habitaro
