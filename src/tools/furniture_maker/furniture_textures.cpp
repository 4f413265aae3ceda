/*
 * Draws each material as a square grid of samples and turns it into three PNGs. A per-family
 * function maps (u, v) to colour, height and surface values, mostly by mixing layered lattice
 * noise, and drawSet runs it over the grid, then derives the normal map from the stored heights.
 * Edges meet when the picture repeats because noise wraps its lattice, patterns use whole cell
 * counts per tile and height lookups wrap too. No state is kept and the seeds are constants, so
 * the same family and size give the same pixels.
 */
#include "tools/furniture_maker/furniture_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/image/picture_codec.h"

namespace habitaro::furniture {
namespace {

constexpr float kPi = 3.14159265f;

// A hash of two lattice coordinates and a seed, in [0, 1).
float hash(int x, int y, int seed) {
  // Unsigned arithmetic keeps the multiplications well defined when they overflow; the shifts then
  // mix high bits into low ones, so neighbouring cells get unrelated values.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x27d4eb2du ^
                    static_cast<std::uint32_t>(y) * 0x165667b1u ^
                    static_cast<std::uint32_t>(seed) * 0x9e3779b1u;
  h = (h ^ (h >> 15)) * 0x85ebca6bu;
  h = (h ^ (h >> 13)) * 0xc2b2ae35u;
  return static_cast<float>(h ^ (h >> 16)) / 4294967296.0f;
}

// C++ % keeps the sign of a negative value, hence the second step: wrap(-1, 512) is 511. The
// period must be positive.
int wrap(int value, int period) {
  return ((value % period) + period) % period;
}

// Smooth value noise on a lattice that repeats every px cells in x and py cells in y.
float noise(float x, float y, int px, int py, int seed) {
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  // The fade has zero slope at 0 and 1, so no crease shows where lattice cells meet.
  const float sx = fx * fx * (3 - 2 * fx);
  const float sy = fy * fy * (3 - 2 * fy);
  // The right neighbour of the last cell is column 0, which is what makes the noise tile.
  const int ax = wrap(x0, px), bx = wrap(x0 + 1, px);
  const int ay = wrap(y0, py), by = wrap(y0 + 1, py);
  const float top = hash(ax, ay, seed) + (hash(bx, ay, seed) - hash(ax, ay, seed)) * sx;
  const float bottom = hash(ax, by, seed) + (hash(bx, by, seed) - hash(ax, by, seed)) * sx;
  return top + (bottom - top) * sy;
}

// Three octaves of noise over a tile of [0, 1) squared, cellsX by cellsY cells at the first.
float fbm(float u, float v, int cellsX, int cellsY, int seed) {
  float sum = 0.0f, weight = 0.5f, total = 0.0f;
  for (int octave = 0; octave < 3; ++octave) {
    // The cell count doubles with each octave and is passed as the period too, so every octave
    // still repeats exactly once per tile.
    const int fx = cellsX << octave;
    const int fy = cellsY << octave;
    sum += weight *
           noise(u * static_cast<float>(fx), v * static_cast<float>(fy), fx, fy, seed + octave);
    total += weight;
    weight *= 0.5f;
  }
  // The weights 0.5, 0.25 and 0.125 add up to 0.875; dividing by the total restores the range of a
  // single noise layer.
  return sum / total;
}

// Eases from 0 at a to 1 at b and is flat outside them; a and b must differ, since their distance
// is the divisor.
float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Clamping comes first because the formulas may overshoot; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t byte(float value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Colour and surface values are clamped to 0..1 when stored. Height is not: just its differences
// matter, so it may be negative.
struct Sample {
  float r, g, b;
  float height, roughness, metallic, occlusion;
};

// The set drawn from `sample(u, v)`; the normal map is the height field's slope times
// `bumpiness`.
TextureSet drawSet(int size, const std::function<Sample(float, float)>& sample, float bumpiness) {
  const auto count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
  std::vector<float> height(count);
  Texture colour{size, size, std::vector<std::uint8_t>(count * 4), "base colour"};
  Texture orm{size, size, std::vector<std::uint8_t>(count * 4), "orm"};
  Texture normal{size, size, std::vector<std::uint8_t>(count * 4), "normal"};
  // Heights are gathered over the whole picture first, because a normal needs neighbours on all
  // four sides, including rows not yet sampled.
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Coordinates stop one texel short of 1, as u = 1 is the first column of the next repeat.
      const Sample s = sample(static_cast<float>(x) / static_cast<float>(size),
                              static_cast<float>(y) / static_cast<float>(size));
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                            static_cast<std::size_t>(x);
      height[i] = s.height;
      const std::uint8_t c[4] = {byte(s.r), byte(s.g), byte(s.b), 255};
      const std::uint8_t m[4] = {byte(s.occlusion), byte(s.roughness), byte(s.metallic), 255};
      std::copy(c, c + 4, colour.rgba.begin() + static_cast<std::ptrdiff_t>(i * 4));
      std::copy(m, m + 4, orm.rgba.begin() + static_cast<std::ptrdiff_t>(i * 4));
    }
  }
  const auto heightAt = [&](int x, int y) {
    return height[static_cast<std::size_t>(wrap(y, size)) * static_cast<std::size_t>(size) +
                  static_cast<std::size_t>(wrap(x, size))];
  };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Green points up the picture (towards smaller v), as glTF normal maps are read.
      const float dx = (heightAt(x + 1, y) - heightAt(x - 1, y)) * bumpiness;
      // Slopes are height differences across two texels, not divided by texel size, so the same
      // bumpiness looks flatter at a larger size.
      const float dy = (heightAt(x, y - 1) - heightAt(x, y + 1)) * bumpiness;
      const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                             static_cast<std::size_t>(x)) *
                            4;
      // Maps each component from -1..1 to a byte. Level ground gives (0, 0, 1), stored as 128,
      // 128, 255.
      normal.rgba[i] = byte(-dx / length * 0.5f + 0.5f);
      normal.rgba[i + 1] = byte(-dy / length * 0.5f + 0.5f);
      normal.rgba[i + 2] = byte(1.0f / length * 0.5f + 0.5f);
      normal.rgba[i + 3] = 255;
    }
  }
  // The order must follow the fields of TextureSet: base colour, normal, orm.
  return {encodePng(colour), encodePng(normal), encodePng(orm)};
}

// Growth rings across v with warped early and late wood, fine pores along u.
Sample wood(float u, float v) {
  // 18 is whole, so the ring phase matches at v = 0 and v = 1; the added noise bends the rings.
  const float rings = v * 18.0f + fbm(u, v, 2, 4, 11) * 1.4f;
  const float g = rings - std::floor(rings);
  // Rises over 0.55..0.9 and drops back to 0 by 1, so the tone does not jump when g restarts at 0.
  // At g = 0.725 the value is 0.5.
  const float late = smoothstep(0.55f, 0.9f, g) * (1 - smoothstep(0.95f, 1.0f, g));
  const float pores = fbm(u, v, 4, 128, 23);
  const float board = fbm(u, v, 1, 2, 31);
  const float light = (0.93f - 0.28f * late - 0.12f * (pores - 0.5f)) * (0.92f + 0.16f * board);
  return {light,
          light * (0.95f - 0.04f * late),
          light * (0.9f - 0.08f * late),
          0.5f - 0.35f * late - 0.25f * smoothstep(0.6f, 0.9f, pores),
          0.5f + 0.18f * late + 0.1f * pores,
          0.0f,
          1 - 0.25f * smoothstep(0.6f, 0.95f, pores)};
}

// Plain weave: 32 threads each way, each with its own tone, and a little fuzz.
Sample fabric(float u, float v) {
  constexpr int kThreads = 32;
  const float cx = u * kThreads;
  const float cy = v * kThreads;
  const int i = static_cast<int>(std::floor(cx));
  const int j = static_cast<int>(std::floor(cy));
  // Threads alternate like a chessboard. The thread count must stay even, or the pattern would
  // break where tile edges meet.
  const bool warpOnTop = (i + j) % 2 == 0;
  const float across = warpOnTop ? cx - static_cast<float>(i) : cy - static_cast<float>(j);
  const float along = warpOnTop ? cy - static_cast<float>(j) : cx - static_cast<float>(i);
  // The thread's round section: 0 at its sides, 1 at the middle of the crossing, and 0.75 on its
  // centre line at the ends.
  const float h = std::sin(kPi * across) * (0.75f + 0.25f * std::sin(kPi * along));
  // Hashing just the thread's own index keeps its tone the same wherever it resurfaces.
  const float tone = warpOnTop ? hash(i, 0, 5) : hash(0, j, 7);
  const float fuzz = fbm(u, v, 16, 16, 41);
  const float light = 0.78f + 0.14f * h + 0.08f * (tone - 0.5f) + 0.06f * (fuzz - 0.5f);
  return {light, light, light * 0.98f, h, 0.82f + 0.12f * (1 - h), 0.0f, 0.72f + 0.28f * h};
}

// Brushed metal: fine streaks along u.
Sample metal(float u, float v) {
  // Few cells along u and many along v stretch the noise into streaks.
  const float streak = fbm(u, v, 2, 96, 53);
  const float scratch = smoothstep(0.75f, 0.9f, fbm(u, v, 1, 48, 67));
  const float light = 0.9f + 0.08f * streak;
  return {
      light, light, light, streak * 0.6f - 0.3f * scratch, 0.22f + 0.16f * streak + 0.1f * scratch,
      1.0f,  1.0f};
}

}  // namespace

TextureSet drawTextures(Family family, int size) {
  switch (family) {
    case Family::Wood:
      return drawSet(size, wood, 3.0f);
    case Family::Fabric:
      return drawSet(size, fabric, 1.2f);
    case Family::Metal:
      return drawSet(size, metal, 2.0f);
  }
  // Reached just for a value outside the enum; the pictures are then empty.
  return {};
}

// Sets the real scale of the patterns: 0.12 m over 32 fabric threads makes each 3.75 mm wide.
float tileMetres(Family family) {
  switch (family) {
    case Family::Wood:
      return 0.6f;
    case Family::Fabric:
      return 0.12f;
    case Family::Metal:
      return 0.3f;
  }
  return 1.0f;
}

}  // namespace habitaro::furniture
