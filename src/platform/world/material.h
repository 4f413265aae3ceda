#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/image/ktx2_texture.h"
#include "platform/ui/texture.h"
#include "platform/world/gpu_slot.h"

namespace habitaro {

enum class MaterialAlphaMode { Opaque, Mask, Blend };

// A picture as a material uses it. Rows bottom to top (habitaro::Texture); the shader samples the
// texel (u, 1 - v) of the texture coordinates, which grow downwards as in model files.
struct MaterialTexture {
  // The renderer drops its hold once the pixels are on the GPU (see gpu); when nothing else
  // holds the picture, that frees the CPU copy. Keep a handle of your own to keep the pixels.
  mutable std::shared_ptr<const Texture> picture;
  // Or the picture in a GPU block format (KTX2 textures), rows top to bottom; the renderer lets
  // go of it the same way.
  mutable std::shared_ptr<const CompressedTexture> compressed;
  bool srgb = false;  // base colour and emissive pictures are sRGB, the others linear
  int magFilter = 0;  // GL enums as model files give them, 0: linear
  int minFilter = 0;  // 0: trilinear
  int wrapS = 10497;  // REPEAT
  int wrapT = 10497;
  int texCoord = 0;
  // KHR_texture_transform, applied as uv' = offset + rotate(rotation) * (scale * uv)
  glm::vec2 offset{0.0f};
  float rotation = 0.0f;
  glm::vec2 scale{1.0f};
  mutable GpuSlot gpu;
};

// Named float, colour and texture properties. The physically based shading reads:
//   floats   "metallicFactor", "roughnessFactor", "normalScale", "occlusionStrength",
//            "alphaCutoff"
//   colours  "baseColorFactor" (linear RGBA), "emissiveFactor" (linear RGB, w unused)
//   textures "baseColorTexture", "metallicRoughnessTexture", "normalTexture",
//            "occlusionTexture", "emissiveTexture"
// and, for the material extensions,
//   floats   "ior" (1.5), "transmissionFactor" (0), "thicknessFactor" (0),
//            "attenuationDistance" (infinite), "clearcoatFactor" (0),
//            "clearcoatRoughnessFactor" (0), "clearcoatNormalScale" (1),
//            "sheenRoughnessFactor" (0), "specularFactor" (1)
//   colours  "attenuationColor" (white), "sheenColorFactor" (black), "specularColorFactor"
//            (white), linear RGB
//   textures "transmissionTexture", "thicknessTexture", "clearcoatTexture",
//            "clearcoatRoughnessTexture", "clearcoatNormalTexture", "sheenColorTexture" (sRGB),
//            "sheenRoughnessTexture", "specularTexture", "specularColorTexture" (sRGB)
// A missing property reads as its default (factors 1, emissive 0, no texture, or the value given
// above).
//
// Shared versus own: renderers built from one import share its Material objects
// (std::shared_ptr); MeshRenderer::materials() gives a renderer private copies first, so editing
// them leaves the import's materials unchanged.
class Material {
 public:
  std::string name;
  MaterialAlphaMode alphaMode = MaterialAlphaMode::Opaque;
  bool doubleSided = false;
  bool unlit = false;

  void setFloat(std::string_view property, float value);
  float getFloat(std::string_view property, float fallback = 0.0f) const;
  bool hasFloat(std::string_view property) const;
  void setColor(std::string_view property, glm::vec4 value);
  glm::vec4 getColor(std::string_view property, glm::vec4 fallback = glm::vec4(1.0f)) const;
  void setTexture(std::string_view property, std::shared_ptr<const MaterialTexture> texture);
  // Null when the material has none.
  const std::shared_ptr<const MaterialTexture>& getTexture(std::string_view property) const;

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, glm::vec4, std::less<>> colors_;
  std::map<std::string, std::shared_ptr<const MaterialTexture>, std::less<>> textures_;
};

}  // namespace habitaro
