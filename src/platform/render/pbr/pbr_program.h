#pragma once

#include "platform/render/gl_handle.h"

namespace habitaro {

// The texture slots of a material, in the order the shader's arrays use.
enum class MaterialSlot { BaseColor, MetallicRoughness, Normal, Occlusion, Emissive };
inline constexpr int kMaterialSlots = 5;
// Texture units: the five material slots, then the studio's cube map.
inline constexpr int kEnvironmentUnit = kMaterialSlots;

// The metallic-roughness shader and where its uniforms are. Throws GlesError when it does not
// build.
struct PbrProgram {
  PbrProgram();

  GlProgram program;
  // Per camera.
  GLint viewProjection, cameraPosition, studioRotation, irradianceSh, environmentMaxLod,
      lightDirection, lightColor;
  // Per draw.
  GLint model, normalMatrix, attributes;
  // Per material.
  GLint baseColorFactor, emissiveFactor, metallicFactor, roughnessFactor, normalScale,
      occlusionStrength, alphaCutoff, alphaMode, unlit, textureMask, uvTransform, uvSet;
};

// Draws a resolved picture of the bound framebuffer's size over it, texel for pixel (premultiplied;
// blended or not as the caller sets).
struct CompositeProgram {
  CompositeProgram();

  GlProgram program;
};

}  // namespace habitaro
