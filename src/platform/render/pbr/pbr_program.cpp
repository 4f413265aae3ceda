/*
 * Builds the GL programs that shade material surfaces, one for each set of features asked for, and
 * a small one that copies a finished picture to the destination. A feature set becomes
 * preprocessor defines put ahead of shared shader text, so code for absent pictures and layers
 * drops out, while uniforms still steer what remains. Programs already built are looked up again
 * by their set, and past a limit further sets share one common program instead of compiling more.
 * Each constructor binds its program to set the texture units, so building one changes the current
 * program.
 */
#include "platform/render/pbr/pbr_program.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/render/gl_program.h"

namespace habitaro {

namespace {

// Both shaders come after the "#version" line and the feature defines (definesFor).
constexpr const char* kPbrVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTangent;
layout(location = 3) in vec2 aTexCoords0;
layout(location = 4) in vec2 aTexCoords1;
layout(location = 5) in vec4 aColor;
layout(location = 6) in mat4 aInstance;  // the identity when not instanced
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vTangent;
out vec2 vTexCoords0;
out vec2 vTexCoords1;
out vec4 vColor;
void main() {
#ifdef INSTANCED
  vec4 world = uModel * (aInstance * vec4(aPosition, 1.0));
  mat3 instance = mat3(aInstance);
  vNormal = uNormalMatrix * (transpose(inverse(instance)) * aNormal);
  vTangent = vec4(mat3(uModel) * (instance * aTangent.xyz), aTangent.w);
#else
  vec4 world = uModel * vec4(aPosition, 1.0);
  vNormal = uNormalMatrix * aNormal;
  vTangent = vec4(mat3(uModel) * aTangent.xyz, aTangent.w);
#endif
  vWorld = world.xyz;
  vTexCoords0 = aTexCoords0;
  vTexCoords1 = aTexCoords1;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

// Linear lighting: base colour, emissive, sheen colour and specular colour pictures are sRGB
// textures (decoded by the sampler), the factors linear. Direct light: GGX distribution,
// height-correlated Smith visibility, Schlick Fresnel, Lambert diffuse. The studio: split-sum
// specular from the prefiltered cube map with multiple scattering, and diffuse from nine
// spherical-harmonics terms. Layers from the material extensions: the dielectric's reflection
// set by its index of refraction and specular strength and tint, transmission through thin or
// thick glass (what the opaque pass drew, refracted, blurred by roughness and tinted by the
// volume's attenuation), sheen over fabric and a clear coat on top. Out: the Khronos PBR Neutral
// tone mapper, a dither of half a step against banding, then sRGB encoding by hand (the targets
// are plain RGBA8), premultiplied. The parts a feature set leaves out are compiled out
// (TEXTURE_SLOTS and the defines of definesFor); what stays keeps its run-time tests.
constexpr const char* kPbrFragment = R"(
precision highp float;
precision highp int;
const float PI = 3.14159265;
const int SLOT_BASE = 0;
const int SLOT_METALLIC_ROUGHNESS = 1;
const int SLOT_NORMAL = 2;
const int SLOT_OCCLUSION = 3;
const int SLOT_EMISSIVE = 4;
const int SLOT_TRANSMISSION = 5;
const int SLOT_THICKNESS = 6;
const int SLOT_CLEARCOAT = 7;
const int SLOT_CLEARCOAT_ROUGHNESS = 8;
const int SLOT_CLEARCOAT_NORMAL = 9;
const int SLOT_SHEEN_COLOR = 10;
const int SLOT_SHEEN_ROUGHNESS = 11;
const int SLOT_SPECULAR = 12;
const int SLOT_SPECULAR_COLOR = 13;
const int SLOTS = 14;
const int ALPHA_MASK = 1;
const int ALPHA_BLEND = 2;
const int HAS_NORMALS = 1;
const int HAS_TANGENTS = 2;

uniform sampler2D uBaseColorMap;
uniform sampler2D uMetallicRoughnessMap;
uniform sampler2D uNormalMap;
uniform sampler2D uOcclusionMap;
uniform sampler2D uEmissiveMap;
uniform sampler2D uTransmissionMap;
uniform sampler2D uThicknessMap;
uniform sampler2D uClearcoatMap;
uniform sampler2D uClearcoatRoughnessMap;
uniform sampler2D uClearcoatNormalMap;
uniform sampler2D uSheenColorMap;
uniform sampler2D uSheenRoughnessMap;
uniform sampler2D uSpecularMap;
uniform sampler2D uSpecularColorMap;
uniform samplerCube uEnvironment;
uniform sampler2D uSceneColor;  // the opaque pass, display values, with mipmaps

uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform mat3 uStudioRotation;  // world to studio directions
uniform vec3 uIrradianceSh[9];
uniform float uEnvironmentMaxLod;
uniform vec3 uLightDirection;  // world, towards the light
uniform vec3 uLightColor;
uniform bool uHasSceneColor;
uniform vec4 uSceneViewport;  // the camera's area in the scene copy: x, y, width, height (pixels)
uniform vec2 uSceneSize;
uniform float uSceneMaxLod;

uniform int uAttributes;
uniform float uModelScale;  // how much the model matrix scales lengths
uniform vec4 uBaseColorFactor;
uniform vec3 uEmissiveFactor;
uniform float uMetallicFactor;
uniform float uRoughnessFactor;
uniform float uNormalScale;
uniform float uOcclusionStrength;
uniform float uAlphaCutoff;
uniform int uAlphaMode;
uniform bool uUnlit;
uniform float uIor;
uniform float uTransmissionFactor;
uniform float uThicknessFactor;
uniform float uAttenuationDistance;  // 0: no attenuation
uniform vec3 uAttenuationColor;
uniform float uClearcoatFactor;
uniform float uClearcoatRoughnessFactor;
uniform float uClearcoatNormalScale;
uniform vec3 uSheenColorFactor;
uniform float uSheenRoughnessFactor;
uniform float uSpecularFactor;
uniform vec3 uSpecularColorFactor;
uniform int uTextureMask;
uniform mat3 uUvTransform[SLOTS];
uniform int uUvSet[SLOTS];

in vec3 vWorld;
in vec3 vNormal;
in vec4 vTangent;
in vec2 vTexCoords0;
in vec2 vTexCoords1;
in vec4 vColor;
out vec4 fragColor;

// With a constant slot the first test folds, and a slot left out samples nothing.
bool hasTexture(int slot) {
  return (TEXTURE_SLOTS & (1 << slot)) != 0 && (uTextureMask & (1 << slot)) != 0;
}

// Model files give v growing downwards; our pictures keep rows bottom to top.
vec2 uvFor(int slot) {
  vec2 uv = uUvSet[slot] == 1 ? vTexCoords1 : vTexCoords0;
  uv = (uUvTransform[slot] * vec3(uv, 1.0)).xy;
  return vec2(uv.x, 1.0 - uv.y);
}

vec3 irradiance(vec3 n) {
  vec3 s = uStudioRotation * n;
  return max(uIrradianceSh[0] * 0.282095
      + uIrradianceSh[1] * (0.488603 * s.y) + uIrradianceSh[2] * (0.488603 * s.z)
      + uIrradianceSh[3] * (0.488603 * s.x) + uIrradianceSh[4] * (1.092548 * s.x * s.y)
      + uIrradianceSh[5] * (1.092548 * s.y * s.z)
      + uIrradianceSh[6] * (0.315392 * (3.0 * s.z * s.z - 1.0))
      + uIrradianceSh[7] * (1.092548 * s.x * s.z)
      + uIrradianceSh[8] * (0.546274 * (s.x * s.x - s.y * s.y)), vec3(0.0));
}

vec3 studio(vec3 direction, float perceptual) {
  return textureLod(uEnvironment, uStudioRotation * direction, perceptual * uEnvironmentMaxLod).rgb;
}

// Where a rough lobe gathers most light: between the mirror direction and the normal, the more
// towards the normal the rougher the surface (the prefiltered studio is centred on the mirror
// direction).
vec3 dominantDirection(vec3 n, vec3 r, float a) {
  float s = (1.0 - a) * (sqrt(1.0 - a) + a);
  return normalize(mix(n, r, s));
}

float distributionGgx(float nDotH, float a) {
  float a2 = a * a;
  float f = (nDotH * a2 - nDotH) * nDotH + 1.0;
  return a2 / (PI * f * f);
}

float visibilitySmithCorrelated(float nDotV, float nDotL, float a) {
  float a2 = a * a;
  float lambdaV = nDotL * sqrt((nDotV - nDotV * a2) * nDotV + a2);
  float lambdaL = nDotV * sqrt((nDotL - nDotL * a2) * nDotL + a2);
  return 0.5 / max(lambdaV + lambdaL, 1e-5);
}

vec3 fresnelSchlick(vec3 f0, float f90, float cosine) {
  return f0 + (f90 - f0) * pow(1.0 - cosine, 5.0);
}

// The split sum's scale and bias of F0 (the bias scaled by F90), fitted to the GGX lobe (no
// lookup table needed).
vec3 environmentBrdf(vec3 f0, float f90, float roughness, float nDotV) {
  const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
  const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
  vec4 r = roughness * c0 + c1;
  float a004 = min(r.x * r.x, exp2(-9.28 * nDotV)) * r.x + r.y;
  vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
  return f0 * ab.x + f90 * ab.y;
}

// What the environment's reflection takes of the light, single and multiple scattering between
// the microfacets together: the energy the single-scattering lobe loses on rough surfaces comes
// back tinted by the average Fresnel.
vec3 environmentReflection(vec3 f0, float f90, float perceptual, float nDotV) {
  vec3 single = environmentBrdf(f0, f90, perceptual, nDotV);
  float lost = 1.0 - environmentBrdf(vec3(1.0), 1.0, perceptual, nDotV).x;
  vec3 averageFresnel = f0 + (1.0 - f0) / 21.0;
  return single + single * averageFresnel / (1.0 - lost * averageFresnel) * lost;
}

// Sheen: the "Charlie" distribution with Ashikhmin's visibility for the direct light, and a fitted
// directional albedo for the studio's share and for what the sheen takes from the layer below.
float sheenDistribution(float nDotH, float perceptual) {
  float a = max(perceptual * perceptual, 0.0001);
  float sin2 = max(1.0 - nDotH * nDotH, 0.0078125);
  return (2.0 + 1.0 / a) * pow(sin2, 0.5 / a) / (2.0 * PI);
}
float sheenVisibility(float nDotV, float nDotL) {
  return 1.0 / (4.0 * (nDotL + nDotV - nDotL * nDotV));
}
float sheenAlbedo(float nDotV, float perceptual) {
  return clamp(0.08 + 0.22 * perceptual + 0.55 * pow(1.0 - nDotV, 4.0), 0.0, 1.0);
}

vec3 pbrNeutral(vec3 color) {
  const float startCompression = 0.8 - 0.04;
  const float desaturation = 0.15;
  float x = min(color.r, min(color.g, color.b));
  float offset = x < 0.08 ? x - 6.25 * x * x : 0.04;
  color -= offset;
  float peak = max(color.r, max(color.g, color.b));
  if (peak < startCompression) return color;
  const float d = 1.0 - startCompression;
  float newPeak = 1.0 - d * d / (peak + d - startCompression);
  color *= newPeak / peak;
  float g = 1.0 - 1.0 / (desaturation * (peak - newPeak) + 1.0);
  return mix(color, vec3(newPeak), g);
}

// The linear light a display value of the opaque pass stands for: sRGB decoded, the tone
// mapper's compression of the peak and its offset undone (its desaturation is left).
vec3 linearFromDisplay(vec3 display) {
  vec3 c = mix(display / 12.92, pow((display + 0.055) / 1.055, vec3(2.4)), step(0.04045, display));
  const float startCompression = 0.8 - 0.04;
  const float d = 1.0 - startCompression;
  float peak = max(c.r, max(c.g, c.b));
  if (peak > startCompression) {
    float original = d * d / (1.0 - min(peak, 0.995)) - d + startCompression;
    c *= original / peak;
  }
  float y = min(c.r, min(c.g, c.b));
  float x = y < 0.04 ? sqrt(max(y, 0.0) / 6.25) : y + 0.04;
  return c + (x - y);
}

vec3 encodeSrgb(vec3 linear) {
  vec3 c = clamp(linear, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

// Interleaved gradient noise: a fixed pattern per pixel, even in [0, 1).
float dither() { return fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715)))); }

// The interpolated normal turned towards the viewer's side of the surface.
vec3 surfaceNormal() {
#ifndef GEOMETRIC_NORMALS
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  return n;
#else
  vec3 geometric = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  vec3 n = (uAttributes & HAS_NORMALS) != 0 ? normalize(vNormal) : geometric;
  if (!gl_FrontFacing) n = -n;
  if ((uAttributes & HAS_NORMALS) == 0 && dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
  return n;
#endif
}

// `n` bent by the tangent-space normal `sampled` (already in -1..1) of the map in `slot`.
vec3 mappedNormal(vec3 n, int slot, vec3 sampled, float scale) {
  vec3 t;
  float handedness = 1.0;
#ifndef DERIVED_TANGENTS
  t = vTangent.xyz;
  handedness = vTangent.w;
#else
  if ((uAttributes & HAS_TANGENTS) != 0) {
    t = vTangent.xyz;
    handedness = vTangent.w;
  } else {
    // No tangents in the mesh: the direction of growing u on the surface, from the screen-space
    // derivatives of the position and the texture coordinates.
    vec2 raw = uUvSet[slot] == 1 ? vTexCoords1 : vTexCoords0;
    vec3 dpx = dFdx(vWorld);
    vec3 dpy = dFdy(vWorld);
    vec2 dux = dFdx(raw);
    vec2 duy = dFdy(raw);
    t = (duy.t * dpx - dux.t * dpy) / (dux.s * duy.t - duy.s * dux.t);
  }
#endif
  t = t - n * dot(n, t);
  if (dot(t, t) < 1e-12) return n;
  t = normalize(t);
  vec3 b = cross(n, t) * handedness;
  sampled.xy *= scale;
  return normalize(mat3(t, b, n) * sampled);
}

// A texture of `slot` read at its coordinates, or `none` when the material has none. The
// condition is uniform, so derivatives hold either way.
#define SAMPLE(map, slot, none) (hasTexture(slot) ? texture(map, uvFor(slot)) : (none))

// The light that comes through a transmissive surface at this fragment: what the opaque pass
// drew behind it along the refracted ray (out of the volume's far side when it has a thickness),
// blurred by the roughness, tinted by the volume's attenuation.
#ifdef TRANSMISSION
vec3 transmittedLight(vec3 n, vec3 v, float perceptual, float thickness) {
  float ior = max(uIor, 1.0);
  vec3 ray = normalize(refract(-v, n, 1.0 / ior));
  float blur = perceptual * clamp(ior * 2.0 - 2.0, 0.0, 1.0);
  vec3 behind;
  if (uHasSceneColor) {
    vec3 exit = vWorld + ray * thickness;
    vec4 clip = uViewProjection * vec4(exit, 1.0);
    vec2 ndc = clip.xy / max(clip.w, 1e-6);
    vec2 pixel = uSceneViewport.xy + (ndc * 0.5 + 0.5) * uSceneViewport.zw;
    vec2 uv = clamp(pixel / uSceneSize, vec2(0.0), vec2(1.0));
    float lod = log2(max(uSceneViewport.z, uSceneViewport.w)) * blur;
    behind = linearFromDisplay(textureLod(uSceneColor, uv, min(lod, uSceneMaxLod)).rgb);
  } else {
    behind = studio(ray, blur);
  }
#ifdef VOLUME
  if (uAttenuationDistance > 0.0 && thickness > 0.0) {
    // Both lengths in world units: the distance is given in the mesh's, as the thickness is.
    behind *= pow(max(uAttenuationColor, vec3(1e-4)),
                  vec3(thickness / (uAttenuationDistance * uModelScale)));
  }
#endif
  return behind;
}
#endif

void main() {
  vec4 baseSample = SAMPLE(uBaseColorMap, SLOT_BASE, vec4(1.0));
  vec4 mrSample = SAMPLE(uMetallicRoughnessMap, SLOT_METALLIC_ROUGHNESS, vec4(1.0));
  float occlusionSample = SAMPLE(uOcclusionMap, SLOT_OCCLUSION, vec4(1.0)).r;
  vec3 emissiveSample = SAMPLE(uEmissiveMap, SLOT_EMISSIVE, vec4(1.0)).rgb;
  vec3 normalSample = SAMPLE(uNormalMap, SLOT_NORMAL, vec4(0.5, 0.5, 1.0, 1.0)).xyz * 2.0 - 1.0;
  float transmissionSample = SAMPLE(uTransmissionMap, SLOT_TRANSMISSION, vec4(1.0)).r;
  float thicknessSample = SAMPLE(uThicknessMap, SLOT_THICKNESS, vec4(1.0)).g;
  float clearcoatSample = SAMPLE(uClearcoatMap, SLOT_CLEARCOAT, vec4(1.0)).r;
  float clearcoatRoughnessSample =
      SAMPLE(uClearcoatRoughnessMap, SLOT_CLEARCOAT_ROUGHNESS, vec4(1.0)).g;
  vec3 clearcoatNormalSample =
      SAMPLE(uClearcoatNormalMap, SLOT_CLEARCOAT_NORMAL, vec4(0.5, 0.5, 1.0, 1.0)).xyz * 2.0 - 1.0;
  vec3 sheenColorSample = SAMPLE(uSheenColorMap, SLOT_SHEEN_COLOR, vec4(1.0)).rgb;
  float sheenRoughnessSample = SAMPLE(uSheenRoughnessMap, SLOT_SHEEN_ROUGHNESS, vec4(1.0)).a;
  float specularSample = SAMPLE(uSpecularMap, SLOT_SPECULAR, vec4(1.0)).a;
  vec3 specularColorSample = SAMPLE(uSpecularColorMap, SLOT_SPECULAR_COLOR, vec4(1.0)).rgb;

  vec3 surface = surfaceNormal();
  vec3 n = hasTexture(SLOT_NORMAL) ? mappedNormal(surface, SLOT_NORMAL, normalSample, uNormalScale)
                                   : surface;

  vec4 base = uBaseColorFactor * vColor * baseSample;
#ifdef MASKED
  if (uAlphaMode == ALPHA_MASK && base.a < uAlphaCutoff) discard;
#endif
#ifdef BLENDED
  float alpha = uAlphaMode == ALPHA_BLEND ? base.a : 1.0;
#else
  float alpha = 1.0;
#endif
  vec3 emissive = uEmissiveFactor * emissiveSample;

  vec3 color;
#ifdef UNLIT
  color = base.rgb;
#else
  if (uUnlit) {
    color = base.rgb;
  } else {
    float metallic = clamp(uMetallicFactor * mrSample.b, 0.0, 1.0);
    float perceptual = clamp(uRoughnessFactor * mrSample.g, 0.045, 1.0);
    float a = perceptual * perceptual;
    float occlusion = 1.0 + uOcclusionStrength * (occlusionSample - 1.0);

    vec3 v = normalize(uCameraPosition - vWorld);
    float nDotV = max(dot(n, v), 1e-4);
    // A dielectric reflects by its index of refraction, scaled and tinted by its specular
    // strength and colour; a metal by its base colour.
    float iorReflection = pow((uIor - 1.0) / (uIor + 1.0), 2.0);
#ifdef SPECULAR
    float specularWeight = uSpecularFactor * specularSample;
    vec3 dielectricF0 =
        min(vec3(iorReflection) * uSpecularColorFactor * specularColorSample, vec3(1.0)) *
        specularWeight;
#else
    // The defaults: strength and tint 1, by which the above multiplies exactly.
    float specularWeight = 1.0;
    vec3 dielectricF0 = min(vec3(iorReflection), vec3(1.0));
#endif
    vec3 f0 = mix(dielectricF0, base.rgb, metallic);
    float f90 = mix(specularWeight, 1.0, metallic);
    vec3 diffuseColor = base.rgb * (1.0 - metallic);

    vec3 l = uLightDirection;
    vec3 h = normalize(l + v);
    float nDotL = clamp(dot(n, l), 0.0, 1.0);
    float nDotH = clamp(dot(n, h), 0.0, 1.0);
    float vDotH = clamp(dot(v, h), 0.0, 1.0);
    vec3 f = fresnelSchlick(f0, f90, vDotH);
    vec3 specular = distributionGgx(nDotH, a) * visibilitySmithCorrelated(nDotV, nDotL, a) * f;

    vec3 reflection = environmentReflection(f0, f90, perceptual, nDotV);
    vec3 reflected = studio(dominantDirection(n, reflect(-v, n), a), perceptual) * reflection;
    // What is not reflected enters the surface: diffused, or passed through by transmission.
    vec3 diffuseLight = (1.0 - f) * diffuseColor / PI * uLightColor * nDotL;
    vec3 entering = diffuseColor * (1.0 - reflection) * irradiance(n);
#ifdef TRANSMISSION
    float transmission = clamp(uTransmissionFactor * transmissionSample, 0.0, 1.0);
    if (transmission > 0.0) {
      float thickness = uThicknessFactor * thicknessSample * uModelScale;
      vec3 through = transmittedLight(n, v, perceptual, thickness) * base.rgb * (1.0 - metallic);
      entering = mix(entering, through * (1.0 - reflection), transmission);
      diffuseLight *= 1.0 - transmission;
    }
#endif
    color = diffuseLight + specular * uLightColor * nDotL + (entering + reflected) * occlusion;

#ifdef SHEEN
    vec3 sheenColor = uSheenColorFactor * sheenColorSample;
    if (max(sheenColor.r, max(sheenColor.g, sheenColor.b)) > 0.0) {
      float sheenPerceptual = clamp(uSheenRoughnessFactor * sheenRoughnessSample, 0.07, 1.0);
      float albedo = sheenAlbedo(nDotV, sheenPerceptual);
      vec3 sheen = sheenColor * (sheenDistribution(nDotH, sheenPerceptual) *
                                 sheenVisibility(nDotV, nDotL) * nDotL * uLightColor +
                                 albedo * irradiance(n) * occlusion);
      color = color * (1.0 - max(sheenColor.r, max(sheenColor.g, sheenColor.b)) * albedo) + sheen;
    }
#endif

#ifdef CLEARCOAT
    float coat = clamp(uClearcoatFactor * clearcoatSample, 0.0, 1.0);
    if (coat > 0.0) {
      vec3 coatNormal = hasTexture(SLOT_CLEARCOAT_NORMAL)
          ? mappedNormal(surface, SLOT_CLEARCOAT_NORMAL, clearcoatNormalSample,
                         uClearcoatNormalScale)
          : surface;
      float coatPerceptual = clamp(uClearcoatRoughnessFactor * clearcoatRoughnessSample, 0.045, 1.0);
      float coatA = coatPerceptual * coatPerceptual;
      float coatDotV = max(dot(coatNormal, v), 1e-4);
      float coatDotL = clamp(dot(coatNormal, l), 0.0, 1.0);
      float coatDotH = clamp(dot(coatNormal, h), 0.0, 1.0);
      vec3 coatF0 = vec3(0.04);
      float coatFresnel = fresnelSchlick(coatF0, 1.0, coatDotV).x;
      vec3 coatLight = distributionGgx(coatDotH, coatA) *
                       visibilitySmithCorrelated(coatDotV, coatDotL, coatA) *
                       fresnelSchlick(coatF0, 1.0, vDotH) * uLightColor * coatDotL +
                   studio(dominantDirection(coatNormal, reflect(-v, coatNormal), coatA),
                          coatPerceptual) *
                       environmentBrdf(coatF0, 1.0, coatPerceptual, coatDotV) * occlusion;
      color = color * (1.0 - coat * coatFresnel) + coat * coatLight;
    }
#endif
  }
#endif
  color += emissive;
  vec3 display = encodeSrgb(pbrNeutral(color));
  display += (dither() - 0.5) / 255.0;
  fragColor = vec4(display * alpha, alpha);
}
)";

// The "#version" line and a define for every feature of the set.
std::string definesFor(PbrFeatures features) {
  using namespace pbr_feature;
  // The low kMaterialSlots bits of a feature set say which texture slots the program may sample.
  // With slots 0 and 2 the mask is 1 + 4 = 5, so hasTexture(1) tests 5 & 2, which is 0, and the
  // compiler can drop that sample. The number is written without a "u" suffix because the shader
  // combines it with the signed 1 << slot, and GLSL ES does not mix int and uint. "#version" must
  // open the source, so these lines go in front of both shader texts.
  std::string defines = "#version 300 es\n#define TEXTURE_SLOTS " +
                        std::to_string(features & ((1u << kMaterialSlots) - 1u)) + "\n";
  // Each name must match an #ifdef in the shaders to the letter: a misspelt one still compiles and
  // silently leaves its feature out. Some depend on others: VOLUME sits inside TRANSMISSION, and
  // SHEEN, CLEARCOAT and SPECULAR sit inside the lit branch that UNLIT removes. UNLIT also cannot
  // be undone by a uniform, whereas a program without it still obeys uUnlit.
  constexpr std::pair<PbrFeatures, const char*> kNamed[] = {
      {kUnlit, "UNLIT"},
      {kAlphaMask, "MASKED"},
      {kAlphaBlend, "BLENDED"},
      {kTransmission, "TRANSMISSION"},
      {kVolume, "VOLUME"},
      {kClearcoat, "CLEARCOAT"},
      {kSheen, "SHEEN"},
      {kSpecular, "SPECULAR"},
      {kInstanced, "INSTANCED"},
      {kGeometricNormals, "GEOMETRIC_NORMALS"},
      {kDerivedTangents, "DERIVED_TANGENTS"}};
  for (const auto& [bit, name] : kNamed) {
    if (features & bit) defines += std::string("#define ") + name + "\n";
  }
  return defines;
}

// Makes one triangle from gl_VertexID alone, so a draw of three vertices needs no vertex buffer.
// Vertices 0, 1 and 2 give corners (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1) and
// (-1,3) in clip space. The visible square lies wholly inside that triangle, so every pixel of the
// viewport is covered once, without the diagonal seam of two triangles.
constexpr const char* kCompositeVertex = R"(#version 300 es
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// texelFetch reads level 0 without filtering or wrapping, so the picture arrives unchanged, its
// alpha included; whether it replaces or blends with what is there depends on the blend state at
// the draw.
constexpr const char* kCompositeFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uPicture;
out vec4 fragColor;
// Texel for pixel: the picture has the destination's size (a mediump coordinate could miss by one).
void main() { fragColor = texelFetch(uPicture, ivec2(gl_FragCoord.xy), 0); }
)";

}  // namespace

// Both stages get the same defines, so they agree on the feature set. The joined strings are
// temporaries that live until buildGlProgram returns, which is long enough for the pointers taken
// from them.
PbrProgram::PbrProgram(PbrFeatures features)
    : features(features),
      program(buildGlProgram("3D shader", (definesFor(features) + kPbrVertex).c_str(),
                             (definesFor(features) + kPbrFragment).c_str())) {
  const GLuint p = program.get();
  // A uniform that the feature set compiled out has location -1, and glUniform calls ignore that
  // location without an error. The code that sets uniforms can therefore treat every program
  // alike. A misspelt name also gives -1, so it shows up only as a value that never reaches the
  // shader.
  const auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
  viewProjection = at("uViewProjection");
  cameraPosition = at("uCameraPosition");
  // The shader turns both the cube map lookup and the spherical-harmonics diffuse by this one
  // matrix, so the studio's reflections and its soft light stay aligned.
  studioRotation = at("uStudioRotation");
  // The location of an array is that of its first element; one glUniform3fv call with a count of 9
  // fills all the terms.
  irradianceSh = at("uIrradianceSh");
  // The mipmap level grows in a straight line with perceptual roughness: at 0.5 and a highest
  // level of 6, level 3 is read. The cube map's levels have to be prefiltered on that same scale.
  environmentMaxLod = at("uEnvironmentMaxLod");
  // Must have unit length and point towards the light: the shader uses it in its dot products
  // without normalizing it.
  lightDirection = at("uLightDirection");
  lightColor = at("uLightColor");
  model = at("uModel");
  // Belongs to uModel alone. For instanced draws the vertex shader first applies the inverse
  // transpose of each instance's own matrix, so folding the instance in here would count it twice.
  // Its scale does not matter, as the fragment shader normalizes the result.
  normalMatrix = at("uNormalMatrix");
  // Bit 1 says the mesh has normals and bit 2 tangents, so 3 means both. The shader looks at them
  // only when built with GEOMETRIC_NORMALS or DERIVED_TANGENTS; without those it takes the vertex
  // attributes as given.
  attributes = at("uAttributes");
  baseColorFactor = at("uBaseColorFactor");
  emissiveFactor = at("uEmissiveFactor");
  metallicFactor = at("uMetallicFactor");
  roughnessFactor = at("uRoughnessFactor");
  normalScale = at("uNormalScale");
  // Strength blends between no occlusion and the sampled one: a sample of 0.4 at strength 0.5
  // gives 1 + 0.5 * (0.4 - 1) = 0.7. It dims the light from the surroundings, not the direct
  // light.
  occlusionStrength = at("uOcclusionStrength");
  // A fragment whose alpha equals the cutoff is kept; only a lower one is discarded.
  alphaCutoff = at("uAlphaCutoff");
  // The values are 1 for masked and 2 for blended; with any other the surface is drawn opaque.
  // Each also needs its define, MASKED or BLENDED, in the program.
  alphaMode = at("uAlphaMode");
  unlit = at("uUnlit");
  // A slot is sampled only when its bit is set both here and in the program's TEXTURE_SLOTS, so a
  // program built for more slots can serve a material that fills fewer.
  textureMask = at("uTextureMask");
  // One matrix per slot, applied before v is turned over: with the identity, (0.25, 0.1) is read
  // at (0.25, 0.9).
  uvTransform = at("uUvTransform");
  uvSet = at("uUvSet");
  hasSceneColor = at("uHasSceneColor");
  // Places the camera's picture inside the scene copy, in pixels. With a viewport of (100, 0, 800,
  // 600), the middle of the view is pixel (500, 300), and a scene size of 1000x600 turns that into
  // (0.5, 0.5).
  sceneViewport = at("uSceneViewport");
  sceneSize = at("uSceneSize");
  // Caps the blur level seen through rough glass. For an 800 pixel wide view, roughness 0.5 and an
  // index of refraction of 1.5, the shader asks for log2(800) * 0.5, about level 4.8, which may be
  // more than the scene copy has.
  sceneMaxLod = at("uSceneMaxLod");
  // Turns the thickness from mesh units into world units, so the refracted ray leaves a larger
  // model farther away. The tint does not change with size, because the attenuation distance is
  // scaled too: thickness 0.1 over distance 0.5 at scale 2 gives 0.2 / 1.0, the same 0.2 as
  // unscaled.
  modelScale = at("uModelScale");
  // Sets the head-on reflection of a non-metal as ((ior - 1) / (ior + 1)) squared: 1.5 gives 0.04,
  // and 1 gives none.
  ior = at("uIor");
  transmissionFactor = at("uTransmissionFactor");
  thicknessFactor = at("uThicknessFactor");
  // Zero means clear glass; the shader tests for it before dividing by the distance.
  attenuationDistance = at("uAttenuationDistance");
  attenuationColor = at("uAttenuationColor");
  // At 0 the whole coat is skipped. Otherwise the layers below lose the share that the coat
  // reflects, about 4% when seen head on at factor 1. Emissive light is added after the coat and
  // so is not dimmed by it.
  clearcoatFactor = at("uClearcoatFactor");
  clearcoatRoughnessFactor = at("uClearcoatRoughnessFactor");
  clearcoatNormalScale = at("uClearcoatNormalScale");
  sheenColorFactor = at("uSheenColorFactor");
  sheenRoughnessFactor = at("uSheenRoughnessFactor");
  // Scales a non-metal's reflection both head on and at grazing angles. A full metal ignores it,
  // since its reflection comes from the base colour.
  specularFactor = at("uSpecularFactor");
  specularColorFactor = at("uSpecularColorFactor");
  // glUniform calls act on the current program, so it is bound before the sampler units are set.
  // It stays bound when the constructor returns.
  glUseProgram(p);
  // The order must follow the SLOT_ constants of the fragment shader, because a slot's index is
  // also its texture unit. Slot 2, for instance, is uNormalMap, read from unit 2 and switched by
  // bit 4 of the masks. Sampler units are part of the program's state, so setting them once is
  // enough.
  const char* samplers[kMaterialSlots] = {
      "uBaseColorMap",          "uMetallicRoughnessMap", "uNormalMap",     "uOcclusionMap",
      "uEmissiveMap",           "uTransmissionMap",      "uThicknessMap",  "uClearcoatMap",
      "uClearcoatRoughnessMap", "uClearcoatNormalMap",   "uSheenColorMap", "uSheenRoughnessMap",
      "uSpecularMap",           "uSpecularColorMap"};
  for (int slot = 0; slot < kMaterialSlots; ++slot)
    glUniform1i(at(samplers[slot]), slot);
  // The cube map needs a unit that no sampler2D of the program uses: GL refuses a draw when two
  // samplers of different types point at one unit, and all samplers start at unit 0.
  glUniform1i(at("uEnvironment"), kEnvironmentUnit);
  glUniform1i(at("uSceneColor"), kSceneColorUnit);
  // Until a scene copy is announced, transmissive surfaces show the studio along the refracted ray
  // and leave uSceneColor unread.
  glUniform1i(hasSceneColor, 0);
}

// Finds the program for a feature set or builds it on first use, which compiles shaders and
// changes the current program. The result can be the common program instead of the one asked for,
// so its own features member tells what was really compiled in.
PbrProgram& PbrPrograms::get(PbrFeatures features) {
  const auto found = std::find_if(made_.begin(), made_.end(), [features](const auto& made) {
    return made->features == features;
  });
  if (found != made_.end()) return **found;
  // One place is held back for the common program. Were kMostPrograms 4, the first three sets
  // would get programs of their own, the next new set would bring in kEverything as the fourth,
  // and later new sets would find that one above. The test against kEverything ends the recursion
  // after one step and lets the common program be built even at the limit.
  if (made_.size() >= kMostPrograms - 1 && features != pbr_feature::kEverything)
    return get(pbr_feature::kEverything);
  // Each program is its own heap object, so references handed out earlier stay good when the
  // vector grows and moves its pointers.
  made_.push_back(std::make_unique<PbrProgram>(features));
  return *made_.back();
}

// Links the copying program and fixes its picture to texture unit 0, where the caller has to bind
// it before drawing. Like the 3D programs, it is left bound after construction.
CompositeProgram::CompositeProgram()
    : program(buildGlProgram("3D composite shader", kCompositeVertex, kCompositeFragment)) {
  glUseProgram(program.get());
  glUniform1i(glGetUniformLocation(program.get(), "uPicture"), 0);
}

}  // namespace habitaro
