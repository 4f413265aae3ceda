#include "platform/render/pbr/pbr_program.h"

#include "platform/render/gl_program.h"

namespace habitaro {

namespace {

constexpr const char* kPbrVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTangent;
layout(location = 3) in vec2 aTexCoords0;
layout(location = 4) in vec2 aTexCoords1;
layout(location = 5) in vec4 aColor;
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
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vTangent = vec4(mat3(uModel) * aTangent.xyz, aTangent.w);
  vTexCoords0 = aTexCoords0;
  vTexCoords1 = aTexCoords1;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

// Linear lighting: base colour and emissive pictures are sRGB textures (decoded by the sampler),
// the factors linear. Direct light: GGX distribution, height-correlated Smith visibility, Schlick
// Fresnel, Lambert diffuse. The studio: split-sum specular from the prefiltered cube map and
// diffuse from nine spherical-harmonics terms. Out: the Khronos PBR Neutral tone mapper, then
// sRGB encoding by hand (the targets are plain RGBA8), premultiplied.
constexpr const char* kPbrFragment = R"(#version 300 es
precision highp float;
precision highp int;
const float PI = 3.14159265;
const int SLOT_BASE = 0;
const int SLOT_METALLIC_ROUGHNESS = 1;
const int SLOT_NORMAL = 2;
const int SLOT_OCCLUSION = 3;
const int SLOT_EMISSIVE = 4;
const int ALPHA_MASK = 1;
const int ALPHA_BLEND = 2;
const int HAS_NORMALS = 1;
const int HAS_TANGENTS = 2;

uniform sampler2D uBaseColorMap;
uniform sampler2D uMetallicRoughnessMap;
uniform sampler2D uNormalMap;
uniform sampler2D uOcclusionMap;
uniform sampler2D uEmissiveMap;
uniform samplerCube uEnvironment;

uniform vec3 uCameraPosition;
uniform mat3 uStudioRotation;  // world to studio directions
uniform vec3 uIrradianceSh[9];
uniform float uEnvironmentMaxLod;
uniform vec3 uLightDirection;  // world, towards the light
uniform vec3 uLightColor;

uniform int uAttributes;
uniform vec4 uBaseColorFactor;
uniform vec3 uEmissiveFactor;
uniform float uMetallicFactor;
uniform float uRoughnessFactor;
uniform float uNormalScale;
uniform float uOcclusionStrength;
uniform float uAlphaCutoff;
uniform int uAlphaMode;
uniform bool uUnlit;
uniform int uTextureMask;
uniform mat3 uUvTransform[5];
uniform int uUvSet[5];

in vec3 vWorld;
in vec3 vNormal;
in vec4 vTangent;
in vec2 vTexCoords0;
in vec2 vTexCoords1;
in vec4 vColor;
out vec4 fragColor;

bool hasTexture(int slot) { return (uTextureMask & (1 << slot)) != 0; }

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

vec3 fresnelSchlick(vec3 f0, float cosine) {
  return f0 + (1.0 - f0) * pow(1.0 - cosine, 5.0);
}

// The split sum's scale and bias of F0, fitted to the GGX lobe (no lookup table needed).
vec3 environmentBrdf(vec3 f0, float roughness, float nDotV) {
  const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
  const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
  vec4 r = roughness * c0 + c1;
  float a004 = min(r.x * r.x, exp2(-9.28 * nDotV)) * r.x + r.y;
  vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
  return f0 * ab.x + ab.y;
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

vec3 encodeSrgb(vec3 linear) {
  vec3 c = clamp(linear, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

vec3 shadingNormal(out vec3 geometric) {
  geometric = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  vec3 n = (uAttributes & HAS_NORMALS) != 0 ? normalize(vNormal) : geometric;
  if (!gl_FrontFacing) n = -n;
  if ((uAttributes & HAS_NORMALS) == 0 && dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
  if (!hasTexture(SLOT_NORMAL)) return n;
  vec2 uv = uvFor(SLOT_NORMAL);
  vec3 t;
  float handedness = 1.0;
  if ((uAttributes & HAS_TANGENTS) != 0) {
    t = vTangent.xyz;
    handedness = vTangent.w;
  } else {
    // No tangents in the mesh: the direction of growing u on the surface, from the screen-space
    // derivatives of the position and the texture coordinates.
    vec2 raw = uUvSet[SLOT_NORMAL] == 1 ? vTexCoords1 : vTexCoords0;
    vec3 dpx = dFdx(vWorld);
    vec3 dpy = dFdy(vWorld);
    vec2 dux = dFdx(raw);
    vec2 duy = dFdy(raw);
    t = (duy.t * dpx - dux.t * dpy) / (dux.s * duy.t - duy.s * dux.t);
  }
  t = t - n * dot(n, t);
  if (dot(t, t) < 1e-12) return n;
  t = normalize(t);
  vec3 b = cross(n, t) * handedness;
  vec3 sampled = texture(uNormalMap, uv).xyz * 2.0 - 1.0;
  sampled.xy *= uNormalScale;
  return normalize(mat3(t, b, n) * sampled);
}

void main() {
  // Every texture is read up front, in uniform control flow, so their derivatives hold.
  vec4 baseSample = texture(uBaseColorMap, uvFor(SLOT_BASE));
  vec4 mrSample = texture(uMetallicRoughnessMap, uvFor(SLOT_METALLIC_ROUGHNESS));
  float occlusionSample = texture(uOcclusionMap, uvFor(SLOT_OCCLUSION)).r;
  vec3 emissiveSample = texture(uEmissiveMap, uvFor(SLOT_EMISSIVE)).rgb;
  vec3 geometric;
  vec3 n = shadingNormal(geometric);

  vec4 base = uBaseColorFactor * vColor;
  if (hasTexture(SLOT_BASE)) base *= baseSample;
  if (uAlphaMode == ALPHA_MASK && base.a < uAlphaCutoff) discard;
  float alpha = uAlphaMode == ALPHA_BLEND ? base.a : 1.0;
  vec3 emissive = uEmissiveFactor;
  if (hasTexture(SLOT_EMISSIVE)) emissive *= emissiveSample;

  vec3 color;
  if (uUnlit) {
    color = base.rgb;
  } else {
    float metallic = uMetallicFactor;
    float perceptual = uRoughnessFactor;
    if (hasTexture(SLOT_METALLIC_ROUGHNESS)) {
      metallic *= mrSample.b;
      perceptual *= mrSample.g;
    }
    metallic = clamp(metallic, 0.0, 1.0);
    perceptual = clamp(perceptual, 0.045, 1.0);
    float a = perceptual * perceptual;
    float occlusion = hasTexture(SLOT_OCCLUSION)
        ? 1.0 + uOcclusionStrength * (occlusionSample - 1.0) : 1.0;

    vec3 v = normalize(uCameraPosition - vWorld);
    float nDotV = max(dot(n, v), 1e-4);
    vec3 f0 = mix(vec3(0.04), base.rgb, metallic);
    vec3 diffuseColor = base.rgb * (1.0 - metallic);

    vec3 l = uLightDirection;
    vec3 h = normalize(l + v);
    float nDotL = clamp(dot(n, l), 0.0, 1.0);
    float nDotH = clamp(dot(n, h), 0.0, 1.0);
    float vDotH = clamp(dot(v, h), 0.0, 1.0);
    vec3 f = fresnelSchlick(f0, vDotH);
    vec3 specular = distributionGgx(nDotH, a) * visibilitySmithCorrelated(nDotV, nDotL, a) * f;
    vec3 diffuse = (1.0 - f) * diffuseColor / PI;
    vec3 direct = (diffuse + specular) * uLightColor * nDotL;

    vec3 r = reflect(-v, n);
    vec3 prefiltered = textureLod(uEnvironment, uStudioRotation * r,
                                  perceptual * uEnvironmentMaxLod).rgb;
    // Multiple scattering between the microfacets: the energy the single-scattering lobe loses
    // on rough surfaces comes back as reflection tinted by the average Fresnel, and the diffuse
    // part keeps only what neither reflection took.
    vec3 singleScatter = environmentBrdf(f0, perceptual, nDotV);
    float singleEnergy = environmentBrdf(vec3(1.0), perceptual, nDotV).x;
    float multiEnergy = 1.0 - singleEnergy;
    vec3 averageFresnel = f0 + (1.0 - f0) / 21.0;
    vec3 multiScatter = singleScatter * averageFresnel / (1.0 - multiEnergy * averageFresnel)
        * multiEnergy;
    vec3 specularShare = singleScatter + multiScatter;
    vec3 indirect = diffuseColor * (1.0 - specularShare) * irradiance(n) + prefiltered * specularShare;
    color = direct + indirect * occlusion;
    if (uAlphaMode == ALPHA_BLEND) {
      // Glass: what it reflects stays, what it lets through is the alpha's share.
      alpha = clamp(alpha + dot(prefiltered * environmentBrdf(f0, perceptual, nDotV), vec3(0.333)), 0.0, 1.0);
    }
  }
  color += emissive;
  fragColor = vec4(encodeSrgb(pbrNeutral(color)) * alpha, alpha);
}
)";

constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aShape;  // x, z across the quad (-1..1), strength, unused
uniform mat4 uViewProjection;
out vec4 vShape;
void main() {
  vShape = aShape;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// A rounded box that fades softly: the model's footprint spans 0.7 of the quad, the shade is
// darkest under its middle and gone at the quad's edge.
constexpr const char* kShadowFragment = R"(#version 300 es
precision highp float;
in vec4 vShape;
out vec4 fragColor;
void main() {
  vec2 p = abs(vShape.xy);
  vec2 q = p - vec2(0.55);
  float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
  float shade = 1.0 - smoothstep(-0.2, 0.42, outside);
  float core = 1.0 - 0.3 * smoothstep(0.0, 0.7, length(p));
  fragColor = vec4(0.0, 0.0, 0.0, vShape.z * shade * core);
}
)";

constexpr const char* kCompositeVertex = R"(#version 300 es
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kCompositeFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uPicture;
out vec4 fragColor;
// Texel for pixel: the picture has the destination's size (a mediump coordinate could miss by one).
void main() { fragColor = texelFetch(uPicture, ivec2(gl_FragCoord.xy), 0); }
)";

}  // namespace

PbrProgram::PbrProgram() : program(buildGlProgram("3D shader", kPbrVertex, kPbrFragment)) {
  const GLuint p = program.get();
  const auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
  viewProjection = at("uViewProjection");
  cameraPosition = at("uCameraPosition");
  studioRotation = at("uStudioRotation");
  irradianceSh = at("uIrradianceSh");
  environmentMaxLod = at("uEnvironmentMaxLod");
  lightDirection = at("uLightDirection");
  lightColor = at("uLightColor");
  model = at("uModel");
  normalMatrix = at("uNormalMatrix");
  attributes = at("uAttributes");
  baseColorFactor = at("uBaseColorFactor");
  emissiveFactor = at("uEmissiveFactor");
  metallicFactor = at("uMetallicFactor");
  roughnessFactor = at("uRoughnessFactor");
  normalScale = at("uNormalScale");
  occlusionStrength = at("uOcclusionStrength");
  alphaCutoff = at("uAlphaCutoff");
  alphaMode = at("uAlphaMode");
  unlit = at("uUnlit");
  textureMask = at("uTextureMask");
  uvTransform = at("uUvTransform");
  uvSet = at("uUvSet");
  glUseProgram(p);
  const char* samplers[kMaterialSlots] = {"uBaseColorMap", "uMetallicRoughnessMap", "uNormalMap",
                                          "uOcclusionMap", "uEmissiveMap"};
  for (int slot = 0; slot < kMaterialSlots; ++slot)
    glUniform1i(at(samplers[slot]), slot);
  glUniform1i(at("uEnvironment"), kEnvironmentUnit);
}

ShadowProgram::ShadowProgram()
    : program(buildGlProgram("contact shadow shader", kShadowVertex, kShadowFragment)),
      viewProjection(glGetUniformLocation(program.get(), "uViewProjection")) {}

CompositeProgram::CompositeProgram()
    : program(buildGlProgram("3D composite shader", kCompositeVertex, kCompositeFragment)) {
  glUseProgram(program.get());
  glUniform1i(glGetUniformLocation(program.get(), "uPicture"), 0);
}

}  // namespace habitaro
