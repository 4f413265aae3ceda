#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/gl_handle.h"

namespace habitaro {

// The texture slots of a material, in the order the shader's arrays use.
enum class MaterialSlot {
  BaseColor,
  MetallicRoughness,
  Normal,
  Occlusion,
  Emissive,
  Transmission,
  Thickness,
  Clearcoat,
  ClearcoatRoughness,
  ClearcoatNormal,
  SheenColor,
  SheenRoughness,
  Specular,
  SpecularColor
};
inline constexpr int kMaterialSlots = 14;
// Texture units: the material slots, then the studio's cube map, then the copy of the opaque pass
// that transmissive surfaces show through them (16 in all, what every GLES 3 GPU has).
inline constexpr int kEnvironmentUnit = kMaterialSlots;
inline constexpr int kSceneColorUnit = kMaterialSlots + 1;

// The parts of the 3D shader a draw needs, one bit each: the shader is compiled per set of them,
// so that a software rasteriser, which runs both sides of every branch of a SIMD group, pays only
// for what a material uses. A set bit compiles its part in behind the same run-time test the
// whole shader makes (a texture slot still checks the material's mask, a clear coat its factor),
// so a program with more bits than a draw needs draws it exactly the same.
using PbrFeatures = std::uint32_t;
namespace pbr_feature {
// Bits 0 to 13: the material slot's texture is bound (textureSlot()).
inline constexpr PbrFeatures kUnlit = 1u << 14;  // only the unlit colour, nothing lit compiled
inline constexpr PbrFeatures kAlphaMask = 1u << 15;
inline constexpr PbrFeatures kAlphaBlend = 1u << 16;
inline constexpr PbrFeatures kTransmission = 1u << 17;
inline constexpr PbrFeatures kVolume = 1u << 18;  // attenuation along the thickness
inline constexpr PbrFeatures kClearcoat = 1u << 19;
inline constexpr PbrFeatures kSheen = 1u << 20;
inline constexpr PbrFeatures kSpecular = 1u << 21;  // specular strength or tint not the default
inline constexpr PbrFeatures kInstanced = 1u << 22;
inline constexpr PbrFeatures kGeometricNormals = 1u << 23;  // a mesh without normals
inline constexpr PbrFeatures kDerivedTangents = 1u << 24;   // a mesh without tangents
constexpr PbrFeatures textureSlot(int slot) {
  return 1u << slot;
}
// Everything but kUnlit: the shader that draws any material (the one fallback).
inline constexpr PbrFeatures kEverything = ((1u << 25) - 1u) & ~kUnlit;
}  // namespace pbr_feature

// The metallic-roughness shader with the material extensions, compiled for a set of features, and
// where its uniforms are (-1 for those the set leaves out). Throws GlesError when it does not
// build.
struct PbrProgram {
  explicit PbrProgram(PbrFeatures features);

  PbrFeatures features;
  GlProgram program;
  // Per camera.
  GLint viewProjection, cameraPosition, studioRotation, irradianceSh, environmentMaxLod,
      lightDirection, lightColor;
  // Per camera, once the opaque pass is copied for transmission.
  GLint hasSceneColor, sceneViewport, sceneSize, sceneMaxLod;
  // Per draw.
  GLint model, normalMatrix, attributes, modelScale;
  // Per material.
  GLint baseColorFactor, emissiveFactor, metallicFactor, roughnessFactor, normalScale,
      occlusionStrength, alphaCutoff, alphaMode, unlit, textureMask, uvTransform, uvSet;
  // Per material, the extensions.
  GLint ior, transmissionFactor, thicknessFactor, attenuationDistance, attenuationColor,
      clearcoatFactor, clearcoatRoughnessFactor, clearcoatNormalScale, sheenColorFactor,
      sheenRoughnessFactor, specularFactor, specularColorFactor;
  // Which version of the per-camera uniforms the program holds (the pass counts them up).
  std::uint64_t cameraUniforms = 0;
};

// The 3D shader's programs, each made on its first use and kept. A scene uses a handful of
// feature sets; past kMostPrograms the program with every feature draws the rest, so that odd
// content cannot make programs without end.
class PbrPrograms {
 public:
  static constexpr std::size_t kMostPrograms = 48;

  PbrProgram& get(PbrFeatures features);
  const std::vector<std::unique_ptr<PbrProgram>>& made() const { return made_; }

 private:
  std::vector<std::unique_ptr<PbrProgram>> made_;
};

// Draws a resolved picture of the bound framebuffer's size over it, texel for pixel (premultiplied;
// blended or not as the caller sets).
struct CompositeProgram {
  CompositeProgram();

  GlProgram program;
};

}  // namespace habitaro
