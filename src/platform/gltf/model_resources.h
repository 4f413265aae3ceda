#pragma once

// The shared half of an import: ModelData's meshes and materials turned into the world types that
// renderers hold. Plain CPU work with no scene and no GL, so it runs on the import's worker.

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "platform/gltf/glb_loader.h"
#include "platform/gltf/gltf_model.h"
#include "platform/world/material.h"
#include "platform/world/mesh.h"

namespace habitaro::gltf {

struct ModelResources {
  // One Mesh per glTF mesh, one sub-mesh per primitive in the file's order.
  std::vector<std::shared_ptr<Mesh>> meshes;
  // Per glTF mesh, the material of each sub-mesh: entries of `materials` or the default one.
  std::vector<std::vector<std::shared_ptr<Material>>> meshMaterials;
  // One per glTF material, in the file's order.
  std::vector<std::shared_ptr<Material>> materials;
  // For primitives without a material; null when every primitive names one.
  std::shared_ptr<Material> defaultMaterial;
  // KHR_materials_variants: per glTF mesh, per variant, the material of each sub-mesh (the
  // variant's where a mapping names it, else meshMaterials'); empty without variants.
  std::vector<std::vector<std::vector<std::shared_ptr<Material>>>> meshVariantMaterials;
};

// Moves the geometry out of `model` (its primitives' arrays are empty afterwards) into
// resources.meshes. Touches model.meshes alone, so it may run while the pictures decode. A stop
// request ends it between meshes with a GltfFault; `meshMade` is called after each mesh.
void makeMeshes(ModelData& model, ModelResources& resources, std::stop_token stop = {},
                const std::function<void()>& meshMade = {});

// Makes the materials and their textures from the decoded pictures, then lets go of the model's
// pictures (the materials hold them), and names each sub-mesh's material. A picture that failed
// to decode leaves its slot empty: the material shows the slot's factor alone, as does a further
// use of a picture (another GPU copy) beyond limits.maxPictureBytes. A stop request ends it
// between materials with a GltfFault.
void makeMaterials(ModelData& model, ModelResources& resources, const LoadLimits& limits = {},
                   std::stop_token stop = {});

// One mesh from one glTF mesh: the primitives' vertices in one list (an attribute that only some
// primitives have is filled in for the others), each primitive's indices as a sub-mesh, the
// default morph weights applied, bounds around the vertices.
std::shared_ptr<Mesh> makeMesh(MeshData& data);

}  // namespace habitaro::gltf
