#pragma once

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

// The metallic-roughness shader with the material extensions, and where its uniforms are. Throws
// GlesError when it does not build.
struct PbrProgram {
  PbrProgram();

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
};

// Draws a resolved picture of the bound framebuffer's size over it, texel for pixel (premultiplied;
// blended or not as the caller sets).
struct CompositeProgram {
  CompositeProgram();

  GlProgram program;
};

}  // namespace habitaro
