#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/world/bounds.h"
#include "platform/world/material.h"
#include "platform/world/mesh.h"

namespace habitaro {

// What both kinds of renderer share: a mesh, one material per sub-mesh, world bounds.
// GetComponents<Renderer> finds both; FixMetallic-style code asks for MeshRenderer alone.
class Renderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  // The import's materials, shared with every renderer built from it.
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  bool castShadows = true;

  // The renderer's own materials: the first call replaces each shared material by a private
  // copy (the shared ones stay as they were), later calls return the same copies.
  std::vector<std::shared_ptr<Material>>& materials();
  bool hasOwnMaterials() const { return ownMaterials_; }

  // The mesh's bounds through the object's world matrix; empty without a mesh.
  Bounds worldBounds() const;

 private:
  bool ownMaterials_ = false;
};

class MeshRenderer : public Renderer {};

// A mesh bound to joints. It is drawn in its bind pose (no animation yet); the joints are kept
// so that a later animation system can move them.
class SkinnedMeshRenderer : public Renderer {
 public:
  std::vector<Ref<GameObject>> bones;
  std::vector<glm::mat4> inverseBindMatrices;
  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
