/*
 * Switching walks the parts and hands each surviving renderer a prebuilt material list, so only
 * pointers change hands.
 */
#include "platform/gltf/material_variants.h"

#include "platform/world/mesh_renderer.h"

namespace habitaro {

bool MaterialVariants::choose(int index) {
  // The cast keeps this signed: against an unsigned size, -1 would convert to a huge value and be
  // refused.
  if (index < -1 || index >= static_cast<int>(names.size())) return false;
  for (Part& part : parts) {
    if (!part.renderer) continue;
    if (index < 0) {
      part.renderer->setSharedMaterials(part.original);
    } else if (part.variants && static_cast<std::size_t>(index) < part.variants->size()) {
      part.renderer->setSharedMaterials((*part.variants)[static_cast<std::size_t>(index)]);
    }
  }
  chosen_ = index;
  return true;
}

void MaterialVariants::remapRefs(const EntityRemap& remap) {
  // Only the renderer references are remapped; material lists stay shared with the source.
  for (Part& part : parts)
    part.renderer.remap(remap);
}

}  // namespace habitaro
