#pragma once

// The two halves of a load: the description (scenes, nodes, materials, textures, the pictures'
// encoded bytes) and the geometry (meshes, skins). loadGlb decodes pictures on workers between
// the two; parseGlb runs both in a row.

#include <simdjson.h>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "platform/gltf/decode_budget.h"
#include "platform/gltf/draco_primitive.h"
#include "platform/gltf/gltf_accessors.h"
#include "platform/gltf/gltf_buffers.h"
#include "platform/gltf/gltf_model.h"

namespace habitaro::gltf {

class GlbParser {
 public:
  // Reads the container and the JSON; a GltfFault when either is bad.
  GlbParser(std::span<const std::uint8_t> bytes, const LoadLimits& limits,
            const LoadControl& control = {});

  void readDescription(ModelData& model);
  void readGeometry(ModelData& model);
  std::uint64_t decodedBytes() const { return budget_.bytes(); }

 private:
  void checkAsset();
  void readLightsAndVariants(ModelData& model);
  void readImages(ModelData& model);
  void readTextures(ModelData& model);
  void readMaterials(ModelData& model);
  void readNodes(ModelData& model);
  void readInstances(json::dom::object instancing, NodeData& node, const std::string& where);
  // A primitive's KHR_materials_variants mappings, for the primitive being read.
  void readVariantMappings(json::dom::object variants, const std::string& where);
  void readScenes(ModelData& model);
  void checkDrawnParts(const ModelData& model) const;
  void readMeshes(ModelData& model);
  void readSkins(ModelData& model);
  PrimitiveData readPrimitive(json::dom::object primitive, const std::string& where);
  // The Draco payload of `view`, decoded the first time a primitive names it.
  const DracoPrimitive& dracoOf(int view, bool triangles, const std::string& where);
  // A GltfFault once the caller asked the load to stop.
  void checkStop() const;
  // Counts `count` entries of T against the budget before a list of them is made.
  template <class T>
  void reserveEntries(std::size_t count, const std::string& where) {
    budget_.reserveBytes(checkedMul(count, sizeof(T), where), where);
  }

  LoadControl control_;
  simdjson::dom::parser parser_;
  json::dom::object root_;
  DecodeBudget budget_;
  std::optional<BinaryData> data_;
  std::optional<AccessorReader> accessors_;
  std::size_t materialCount_ = 0;
  std::size_t nodeCount_ = 0;
  std::size_t skinCount_ = 0;
  std::size_t variantCount_ = 0;
  std::uint64_t instanceCount_ = 0;
  std::size_t meshIndex_ = 0;  // the primitive being read
  std::size_t primitiveIndex_ = 0;
  std::vector<VariantMapping> variantMappings_;
  std::map<std::pair<int, bool>, std::unique_ptr<DracoPrimitive>> draco_;
};

}  // namespace habitaro::gltf
