/*
 * Hands out a renderer's materials, copied on first request, and works out its box in world space,
 * through the joints for a skinned mesh and otherwise through the object's matrix.
 */
#include "platform/world/mesh_renderer.h"

#include "platform/game_object.h"

namespace habitaro {

std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  if (!hasOwnMaterials()) {
    // Null slots stay null, so indices still match the sub-meshes; a material in two slots becomes
    // two separate copies.
    for (auto& material : sharedMaterials) {
      if (material) material = std::make_shared<Material>(*material);
    }
    materialsOwner_ = this;
  }
  return sharedMaterials;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  sharedMaterials = std::move(materials);
  // Otherwise a renderer that had made copies before would hand out these shared materials for
  // editing uncopied.
  materialsOwner_ = nullptr;
}

Bounds Renderer::localBounds() const {
  if (!mesh) return {};
  return instances ? instances->bounds : mesh->bounds;
}

Bounds Renderer::worldBounds() const {
  if (!mesh) return {};
  if (auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(this)) {
    Bounds bones = skinned->bindPoseWorldBounds();
    // Empty when no bone resolves; the object's own matrix then places the box.
    if (!bones.empty) return bones;
  }
  return transformBounds(localBounds(), gameObject().transform().localToWorld());
}

// A skinned vertex is a weighted mean of its positions under each joint's matrix, so it lies in
// the box around the mesh's box under every joint.
Bounds SkinnedMeshRenderer::bindPoseWorldBounds() const {
  Bounds world;
  if (!mesh) return world;
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const GameObject* bone = bones[i].get();
    if (!bone) continue;
    // With three bones and two matrices, bone 2 takes the identity.
    const glm::mat4 inverseBind =
        i < inverseBindMatrices.size() ? inverseBindMatrices[i] : glm::mat4(1.0f);
    world.encapsulate(
        transformBounds(mesh->bounds, bone->transform().localToWorld() * inverseBind));
  }
  return world;
}

void SkinnedMeshRenderer::remapRefs(const EntityRemap& remap) {
  for (auto& bone : bones)
    bone.remap(remap);
}

}  // namespace habitaro
