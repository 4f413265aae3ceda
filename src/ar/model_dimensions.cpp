/*
 * Measures a model by merging the bounds of its active, enabled renderers that have a mesh, and
 * formats the result as text. One traversal serves both measurements: the size is gathered in the
 * root's unscaled frame, the world box directly in world space. Nothing is cached, so each call
 * walks the model again.
 */
#include "ar/model_dimensions.h"

#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "content/model_tree.h"
#include "platform/world/mesh_renderer.h"

namespace habitaro {
namespace {

void forEachActiveRenderer(const GameObject& model,
                           const std::function<void(const Renderer&)>& visit) {
  forEachActiveObject(model, [&](const GameObject& object) {
    for (const Renderer* renderer : object.getComponents<Renderer>()) {
      if (renderer->enabled() && renderer->mesh) visit(*renderer);
    }
  });
}

// Widening to double comes before the multiplication; halves round away from zero, so 1.826 m
// gives 183.
long roundedCentimetres(float metres) {
  return std::lround(static_cast<double>(metres) * 100.0);
}

}  // namespace

std::optional<glm::vec3> modelSizeMetres(const GameObject& model) {
  const Transform& root = model.transform();
  const glm::vec3 scale = root.lossyScale();
  // A zero on one axis would make the division below infinite and leave no invertible matrix.
  if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return std::nullopt;
  // The root's frame without its scale: turned and placed with the model, but in metres.
  const glm::mat4 worldToRoot = glm::inverse(
      root.localToWorld() * glm::scale(glm::mat4(1.0f), glm::vec3(1.0f) / glm::abs(scale)));
  Bounds box;
  forEachActiveRenderer(model, [&](const Renderer& renderer) {
    // Skinned bounds are taken in world space, so only worldToRoot applies; other meshes start
    // from their local bounds.
    if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&renderer)) {
      box.encapsulate(transformBounds(skinned->worldBounds(), worldToRoot));
      return;
    }
    const glm::mat4 meshToRoot = worldToRoot * renderer.gameObject().transform().localToWorld();
    box.encapsulate(transformBounds(renderer.localBounds(), meshToRoot));
  });
  if (box.empty) return std::nullopt;
  return box.size();
}

std::string dimensionsText(glm::vec3 sizeMetres) {
  // Depth (z) precedes height (y): (1.82, 0.78, 0.91) gives "182 x 91 x 78 cm".
  return std::to_string(roundedCentimetres(sizeMetres.x)) + " x " +
         std::to_string(roundedCentimetres(sizeMetres.z)) + " x " +
         std::to_string(roundedCentimetres(sizeMetres.y)) + " cm";
}

Bounds modelWorldBounds(const GameObject& model) {
  Bounds box;
  forEachActiveRenderer(model,
                        [&](const Renderer& renderer) { box.encapsulate(renderer.worldBounds()); });
  return box;
}

}  // namespace habitaro
