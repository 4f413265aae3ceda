#include "platform/render/pbr/studio_environment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/packing.hpp>

namespace habitaro {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A rectangular light seen from the centre of the room: `centre` towards it, half sizes as
// tangents of the half angles, edges softened over `soft` of that.
struct SoftBox {
  glm::vec3 centre;
  glm::vec3 up;  // roughly; made orthogonal to centre
  float halfWidth;
  float halfHeight;
  float soft;
  glm::vec3 radiance;
};

const SoftBox kBoxes[] = {
    // The key: large, above and in front, a little to the right.
    {glm::normalize(glm::vec3(0.3f, 0.55f, -0.8f)),
     {0.0f, 0.0f, 1.0f},
     0.75f,
     0.55f,
     0.35f,
     glm::vec3(3.45f, 3.38f, 3.3f)},
    // The fill: to the left, lower and dimmer.
    {glm::normalize(glm::vec3(-1.0f, 0.25f, -0.35f)),
     {0.0f, 1.0f, 0.0f},
     0.6f,
     0.7f,
     0.5f,
     glm::vec3(2.6f, 2.65f, 2.72f)},
    // Two strips behind, for the edges.
    {glm::normalize(glm::vec3(0.8f, 0.3f, 0.6f)),
     {0.0f, 1.0f, 0.0f},
     0.12f,
     0.9f,
     0.3f,
     glm::vec3(3.0f)},
    {glm::normalize(glm::vec3(-0.8f, 0.3f, 0.6f)),
     {0.0f, 1.0f, 0.0f},
     0.12f,
     0.9f,
     0.3f,
     glm::vec3(3.0f)},
};

float softEdge(float offset, float half, float soft) {
  const float edge = half * soft;
  return 1.0f - glm::smoothstep(half - edge, half + edge, std::abs(offset));
}

glm::vec3 boxRadiance(const SoftBox& box, glm::vec3 direction) {
  const float facing = glm::dot(direction, box.centre);
  if (facing <= 0.05f) return glm::vec3(0.0f);
  const glm::vec3 right = glm::normalize(glm::cross(box.up, box.centre));
  const glm::vec3 up = glm::cross(box.centre, right);
  const float x = glm::dot(direction, right) / facing;
  const float y = glm::dot(direction, up) / facing;
  return box.radiance * softEdge(x, box.halfWidth, box.soft) *
         softEdge(y, box.halfHeight, box.soft);
}

// The room without its lights: a dark floor and dim walls, the one behind the viewer darkest (so
// that a mirror turned towards the viewer reads deep) and the one behind the model lightest
// (what glossy tops seen at a low angle reflect).
glm::vec3 roomRadiance(glm::vec3 direction) {
  const float y = direction.y;
  const glm::vec3 floor(0.1f, 0.1f, 0.105f);
  const glm::vec3 horizon = glm::mix(glm::vec3(0.15f, 0.15f, 0.155f), glm::vec3(0.8f, 0.8f, 0.81f),
                                     glm::smoothstep(0.1f, 0.95f, direction.z));
  const glm::vec3 ceiling(0.3f, 0.3f, 0.32f);
  if (y < 0.0f) return glm::mix(horizon, floor, glm::smoothstep(0.0f, 0.25f, -y));
  return glm::mix(horizon, ceiling, y);
}

// Van der Corput in base 2: the second coordinate of Hammersley's point set.
float radicalInverse(std::uint32_t bits) {
  bits = (bits << 16u) | (bits >> 16u);
  bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
  bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
  bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
  bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
  return static_cast<float>(bits) * 2.3283064365386963e-10f;
}

// The studio as a mirror-like surface with GGX `roughness` sees it in direction `n` (taking the
// view along the normal, as split-sum prefiltering does), by importance sampling the lobe.
glm::vec3 prefiltered(glm::vec3 n, float roughness, int samples) {
  const glm::vec3 helper = std::abs(n.y) < 0.999f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 tangent = glm::normalize(glm::cross(helper, n));
  const glm::vec3 bitangent = glm::cross(n, tangent);
  const float a = roughness * roughness;
  glm::vec3 sum(0.0f);
  float weight = 0.0f;
  for (int i = 0; i < samples; ++i) {
    const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(samples);
    const float v = radicalInverse(static_cast<std::uint32_t>(i));
    const float phi = 2.0f * kPi * v;
    const float cosTheta = std::sqrt((1.0f - u) / (1.0f + (a * a - 1.0f) * u));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const glm::vec3 h = tangent * (sinTheta * std::cos(phi)) +
                        bitangent * (sinTheta * std::sin(phi)) + n * cosTheta;
    const glm::vec3 l = 2.0f * glm::dot(n, h) * h - n;
    const float nDotL = glm::dot(n, l);
    if (nDotL <= 0.0f) continue;
    sum += studioRadiance(glm::normalize(l)) * nDotL;
    weight += nDotL;
  }
  return weight > 0.0f ? sum / weight : glm::vec3(0.0f);
}

std::array<float, 9> shBasis(glm::vec3 n) {
  return {0.282095f,
          0.488603f * n.y,
          0.488603f * n.z,
          0.488603f * n.x,
          1.092548f * n.x * n.y,
          1.092548f * n.y * n.z,
          0.315392f * (3.0f * n.z * n.z - 1.0f),
          1.092548f * n.x * n.z,
          0.546274f * (n.x * n.x - n.y * n.y)};
}

std::array<glm::vec3, 9> irradianceCoefficients() {
  // The studio projected on the basis over a latitude-longitude grid, then convolved with the
  // clamped cosine (bands 0, 1, 2 scale by pi, 2pi/3, pi/4) and divided by pi for Lambert.
  constexpr int kRows = 64;
  constexpr int kColumns = 128;
  std::array<glm::vec3, 9> coefficients{};
  for (int row = 0; row < kRows; ++row) {
    const float theta = (static_cast<float>(row) + 0.5f) / kRows * kPi;
    const float solidAngle = std::sin(theta) * (kPi / kRows) * (2.0f * kPi / kColumns);
    for (int column = 0; column < kColumns; ++column) {
      const float phi = (static_cast<float>(column) + 0.5f) / kColumns * 2.0f * kPi;
      const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                        std::sin(theta) * std::sin(phi));
      const glm::vec3 radiance = studioRadiance(n);
      const std::array<float, 9> basis = shBasis(n);
      for (std::size_t i = 0; i < 9; ++i)
        coefficients[i] += radiance * basis[i] * solidAngle;
    }
  }
  const float band[9] = {1.0f,  2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 0.25f,
                         0.25f, 0.25f,       0.25f,       0.25f};
  for (std::size_t i = 0; i < 9; ++i)
    coefficients[i] *= band[i];
  return coefficients;
}

}  // namespace

glm::vec3 studioRadiance(glm::vec3 direction) {
  glm::vec3 radiance = roomRadiance(direction);
  for (const SoftBox& box : kBoxes)
    radiance += boxRadiance(box, direction);
  return radiance;
}

StudioLight studioKeyLight() {
  return {kBoxes[0].centre, glm::vec3(0.5f, 0.49f, 0.47f)};
}

glm::vec3 cubeFaceDirection(int face, int x, int y, int size) {
  const float u = 2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(size) - 1.0f;
  const float v = 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(size) - 1.0f;
  glm::vec3 direction;
  switch (face) {
    case 0:
      direction = {1.0f, -v, -u};
      break;
    case 1:
      direction = {-1.0f, -v, u};
      break;
    case 2:
      direction = {u, 1.0f, v};
      break;
    case 3:
      direction = {u, -1.0f, -v};
      break;
    case 4:
      direction = {u, -v, 1.0f};
      break;
    default:
      direction = {-u, -v, -1.0f};
      break;
  }
  return glm::normalize(direction);
}

StudioEnvironment StudioEnvironment::generate(int size, int levelCount) {
  StudioEnvironment environment;
  environment.size = size;
  for (int level = 0; level < levelCount; ++level) {
    const int side = std::max(size >> level, 1);
    const float roughness = static_cast<float>(level) / static_cast<float>(levelCount - 1);
    // Rougher levels are smaller but need more samples to stay smooth.
    const int samples = level == 0 ? 1 : 64 << std::min(level, 3);
    std::vector<std::uint16_t>& texels = environment.levels.emplace_back();
    texels.reserve(static_cast<std::size_t>(side) * side * 6 * 4);
    for (int face = 0; face < 6; ++face) {
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          const glm::vec3 n = cubeFaceDirection(face, x, y, side);
          const glm::vec3 radiance =
              level == 0 ? studioRadiance(n) : prefiltered(n, roughness, samples);
          const glm::uvec2 packed(glm::packHalf2x16(glm::vec2(radiance.r, radiance.g)),
                                  glm::packHalf2x16(glm::vec2(radiance.b, 1.0f)));
          texels.push_back(static_cast<std::uint16_t>(packed.x & 0xffffu));
          texels.push_back(static_cast<std::uint16_t>(packed.x >> 16u));
          texels.push_back(static_cast<std::uint16_t>(packed.y & 0xffffu));
          texels.push_back(static_cast<std::uint16_t>(packed.y >> 16u));
        }
      }
    }
  }
  environment.irradianceSh = irradianceCoefficients();
  return environment;
}

}  // namespace habitaro
