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
  // Whether it has a part in its model's contact shadow (see ContactShadows).
  bool castShadows = true;
  // Drawn once through each of these matrices instead of once as it is; null: no instancing.
  std::shared_ptr<const MeshInstances> instances;

  // The renderer's own materials: the first call replaces each shared material by a private
  // copy (the shared ones stay as they were), later calls return the same copies. A copy of the
  // renderer (instantiate) shares the original's material objects, own copies included, and
  // makes its own on its first call.
  std::vector<std::shared_ptr<Material>>& materials();
  bool hasOwnMaterials() const { return materialsOwner_ == this; }
  // Shows `materials` (shared ones, say another variant's) in place of the current ones; a later
  // materials() copies these.
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

  // The box the renderer draws in its object's space: the mesh's, or around all its instances.
  Bounds localBounds() const;

  // localBounds() through the object's world matrix (a skinned mesh: the mesh's through its
  // bones in the bind pose); empty without a mesh.
  Bounds worldBounds() const;

 private:
  // The renderer that made the copies in sharedMaterials; a copied renderer is not it.
  const Renderer* materialsOwner_ = nullptr;
};

class MeshRenderer : public Renderer {};

// On a model's object (the one with its collider, whose renderers share one contact shadow): the
// world height of the floor its shadow lies on, where that is not the model's lowest point, as for
// a placed model that bobs up off the plane it stands on while it is selected. Without it, or
// disabled, the shadow lies at the model's lowest point.
class ContactShadowFloor : public Component {
 public:
  float y = 0.0f;
};

// A mesh bound to joints. It is drawn in its bind pose (no animation yet); the joints are kept
// so that a later animation system can move them.
class SkinnedMeshRenderer : public Renderer {
 public:
  std::vector<Ref<GameObject>> bones;
  std::vector<glm::mat4> inverseBindMatrices;
  // The bones' bounds of the mesh in the bind pose; empty without bones.
  Bounds bindPoseWorldBounds() const;
  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
