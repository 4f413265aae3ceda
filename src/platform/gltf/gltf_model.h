#pragma once

// What the GLB loader makes of a file: plain data on the CPU, no GL. The import (gltf_import.h)
// turns it into meshes, materials and scene objects; the model tool counts it.
//
// Conventions, shared with the renderer:
// - Geometry is decoded: every accessor (any component type, normalised or not, strided, sparse,
//   quantised, Draco or meshopt compressed) arrives as floats in the vectors below.
// - Triangle strips and fans arrive as triangle lists, line strips and loops as line lists;
//   non-indexed primitives get the indices 0..n-1, so `indices` is never empty for a drawable
//   primitive. A primitive without POSITION arrives empty (no positions, no indices) with its
//   material, and draws nothing.
// - Texture coordinates are as in the file (v grows downwards from the picture's top edge);
//   decoded pictures are habitaro::Texture (rows bottom to top, as decodePicture gives them), so
//   a sampler reads texel (u, 1 - v).
// - Colours and factors are linear as in the file; base-colour and emissive pictures are sRGB.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/image/ktx2_texture.h"
#include "platform/ui/texture.h"

namespace habitaro::gltf {

enum class PrimitiveMode { Points, Lines, Triangles };
enum class AlphaMode { Opaque, Mask, Blend };

// GL enum values, as the file gives them (0 where the file leaves them out).
struct SamplerData {
  int magFilter = 0;
  int minFilter = 0;
  int wrapS = 10497;  // REPEAT
  int wrapT = 10497;
};

struct TextureTransform {
  glm::vec2 offset{0.0f};
  float rotation = 0.0f;  // radians
  glm::vec2 scale{1.0f};
  std::optional<int> texCoord;  // overrides the reference's texCoord
};

// A material's reference to a texture; texture < 0 means none.
struct TextureRef {
  int texture = -1;
  int texCoord = 0;
  float scale = 1.0f;  // normalTexture.scale or occlusionTexture.strength
  std::optional<TextureTransform> transform;
};

// KHR_materials_transmission: the share of light that passes through the surface (thin or,
// with a volume, thick glass). Factor times the texture's red channel.
struct TransmissionData {
  float factor = 0.0f;
  TextureRef texture;
};

// KHR_materials_volume: the thickness of the solid under the surface (in the mesh's units, factor
// times the texture's green channel) and the colour white light turns after attenuationDistance
// inside it.
struct VolumeData {
  float thicknessFactor = 0.0f;
  TextureRef thicknessTexture;
  float attenuationDistance = std::numeric_limits<float>::infinity();
  glm::vec3 attenuationColor{1.0f};
};

// KHR_materials_clearcoat: a clear lacquer over the base (its strength in the texture's red
// channel, its roughness in the roughness texture's green one, a normal map of its own).
struct ClearcoatData {
  float factor = 0.0f;
  TextureRef texture;
  float roughnessFactor = 0.0f;
  TextureRef roughnessTexture;
  TextureRef normalTexture;  // scale as in normalTexture
};

// KHR_materials_sheen: the soft rim of fabric (colour in the texture's RGB, sRGB; roughness in
// the roughness texture's alpha).
struct SheenData {
  glm::vec3 colorFactor{0.0f};
  TextureRef colorTexture;
  float roughnessFactor = 0.0f;
  TextureRef roughnessTexture;
};

// KHR_materials_specular: the strength of a dielectric's reflection (texture alpha) and its tint
// at normal incidence (texture RGB, sRGB).
struct SpecularData {
  float factor = 1.0f;
  TextureRef texture;
  glm::vec3 colorFactor{1.0f};
  TextureRef colorTexture;
};

struct MaterialData {
  std::string name;
  glm::vec4 baseColorFactor{1.0f};
  TextureRef baseColorTexture;
  float metallicFactor = 1.0f;
  float roughnessFactor = 1.0f;
  TextureRef metallicRoughnessTexture;
  TextureRef normalTexture;
  TextureRef occlusionTexture;
  TextureRef emissiveTexture;
  glm::vec3 emissiveFactor{0.0f};  // already multiplied by the emissive strength extension
  AlphaMode alphaMode = AlphaMode::Opaque;
  float alphaCutoff = 0.5f;
  bool doubleSided = false;
  bool unlit = false;
  // The extensions, each only when the material names it (else its defaults, which change
  // nothing).
  float ior = 1.5f;  // KHR_materials_ior
  std::optional<TransmissionData> transmission;
  std::optional<VolumeData> volume;
  std::optional<ClearcoatData> clearcoat;
  std::optional<SheenData> sheen;
  std::optional<SpecularData> specular;
};

struct ImageData {
  std::string name;
  std::string mimeType;  // image/png, image/jpeg, image/webp
  // The decoded picture once decodeTextures() ran (null before, or when it failed: then
  // `error` says why and materials show the slot's factor alone).
  std::shared_ptr<const Texture> picture;
  // A KTX2 picture (KHR_texture_basisu) is transcoded to GPU blocks instead of `picture`.
  std::shared_ptr<const CompressedTexture> compressed;
  std::string error;
  // The encoded bytes, null once the pictures are decoded. Images that name one buffer view share
  // one copy, and decodeTextures() decodes it once for all of them.
  std::shared_ptr<const std::vector<std::uint8_t>> encoded;
};

struct TextureData {
  int image = -1;  // -1: no usable source
  int sampler = -1;
};

struct MorphTargetData {
  std::vector<glm::vec3> positions;  // displacements, empty when absent
  std::vector<glm::vec3> normals;
  std::vector<glm::vec3> tangents;
};

// KHR_materials_variants: the material primitive `primitive` of mesh `mesh` shows while any of
// `variants` is chosen. Kept beside the meshes, so a primitive without variants costs nothing.
struct VariantMapping {
  int mesh = -1;
  int primitive = -1;
  int material = -1;
  std::vector<int> variants;
};

struct PrimitiveData {
  PrimitiveMode mode = PrimitiveMode::Triangles;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;   // empty: the renderer makes flat normals
  std::vector<glm::vec4> tangents;  // empty: none in the file
  std::vector<glm::vec2> texCoords0;
  std::vector<glm::vec2> texCoords1;
  std::vector<glm::vec4> colors0;
  std::vector<glm::u16vec4> joints0;
  std::vector<glm::vec4> weights0;
  std::vector<std::uint32_t> indices;  // every value < positions.size()
  std::vector<MorphTargetData> targets;
  int material = -1;  // -1: the default material
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};
};

struct MeshData {
  std::string name;
  std::vector<PrimitiveData> primitives;
  std::vector<float> weights;  // default morph weights
};

struct NodeData {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  // The local transform; a node given as a matrix is decomposed into these.
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  int mesh = -1;
  int skin = -1;
  int camera = -1;
  int light = -1;  // KHR_lights_punctual
  // EXT_mesh_gpu_instancing: the mesh is drawn once through each of these matrices (in the
  // node's space) instead of once as it is; empty without instancing.
  std::vector<glm::mat4> instances;
};

// A KHR_lights_punctual light, as the model tool lists it (the app lights models itself).
struct LightData {
  std::string name;
  std::string type;  // "directional", "point" or "spot"
  glm::vec3 color{1.0f};
  float intensity = 1.0f;
};

struct SkinData {
  std::string name;
  std::vector<int> joints;
  int skeleton = -1;
  std::vector<glm::mat4> inverseBindMatrices;  // identity matrices when the file has none
};

struct SceneData {
  std::string name;
  std::vector<int> nodes;
};

struct ModelData {
  std::vector<SceneData> scenes;
  int defaultScene = -1;  // the file's "scene", else 0 when there are scenes, else -1
  std::vector<NodeData> nodes;
  std::vector<MeshData> meshes;
  std::vector<MaterialData> materials;
  std::vector<TextureData> textures;
  std::vector<SamplerData> samplers;
  std::vector<ImageData> images;
  std::vector<SkinData> skins;
  std::vector<std::string> extensionsUsed;
  std::vector<LightData> lights;
  std::vector<std::string> variants;  // KHR_materials_variants names, in the file's order
  std::vector<VariantMapping> variantMappings;
};

}  // namespace habitaro::gltf
