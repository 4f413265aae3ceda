/*
 * Makes a fresh unlit material on each call, so changing one caller's copy leaves the others
 * alone.
 */
#include "scene/unlit_material.h"

#include <utility>

namespace habitaro {

std::shared_ptr<Material> makeUnlitMaterial(std::string name, MaterialAlphaMode alphaMode) {
  auto material = std::make_shared<Material>();
  material->name = std::move(name);
  material->alphaMode = alphaMode;
  material->unlit = true;
  // With both faces drawn, a mesh's winding order cannot make it vanish.
  material->doubleSided = true;
  material->setColor("baseColorFactor", glm::vec4(1.0f));
  material->setFloat("metallicFactor", 0.0f);
  material->setFloat("roughnessFactor", 1.0f);
  return material;
}

}  // namespace habitaro
