/*
 * Paints the room's pictures pixel by pixel from a repeatable integer hash, so no image files are
 * read. The hash feeds a smooth noise, the noise is layered into finer detail, and the layers are
 * stretched into wood grain; each picture function mixes these with its own pattern and hands the
 * pixels to a Painter. Tiling pictures rely on the noise repeating after a whole number of cells,
 * so the scale of a coordinate and its period must change together. The view outside is not meant
 * to tile and uses periods longer than the span it samples.
 */
#include "scene/room/room_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>

namespace habitaro::room {
namespace {

// A picture being painted, addressed from its top row down (Texture keeps rows bottom to top,
// and materials read v downwards from the top).
class Painter {
 public:
  // Four bytes a pixel: red, green, blue and alpha.
  Painter(int width, int height, std::string name) {
    picture_->width = width;
    picture_->height = height;
    picture_->name = std::move(name);
    picture_->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  }
  int width() const { return picture_->width; }
  int height() const { return picture_->height; }
  // `color` in display (sRGB) values from 0 to 1.
  void set(int x, int y, glm::vec3 color) {
    const std::size_t row = static_cast<std::size_t>(picture_->height - 1 - y);
    std::uint8_t* pixel = &picture_->rgba[(row * static_cast<std::size_t>(picture_->width) +
                                           static_cast<std::size_t>(x)) *
                                          4];
    for (int c = 0; c < 3; ++c)
      pixel[c] = static_cast<std::uint8_t>(std::lround(std::clamp(color[c], 0.0f, 1.0f) * 255.0f));
    pixel[3] = 255;
  }
  // Gives the picture away, so it must be the last call on a painter: set(), width() and height()
  // would find no picture afterwards.
  std::shared_ptr<const MaterialTexture> finish() {
    auto texture = std::make_shared<MaterialTexture>();
    texture->picture = std::move(picture_);
    texture->srgb = true;
    return texture;
  }

 private:
  std::shared_ptr<Texture> picture_ = std::make_shared<Texture>();
};

// A fixed pseudo-random value for each (x, y, seed), computed in unsigned arithmetic so that
// overflow wraps in a defined way. It keeps 24 bits, which a float holds exactly, so the result is
// at least 0 and always below 1.
float hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000);
}

// The remainder of a negative number is negative in C++, hence the second step: -1 with period 8
// gives -1, then 7.
int wrap(int value, int period) {
  return ((value % period) + period) % period;
}

// Smooth value noise from 0 to 1 over a lattice of `periodX` by `periodY` cells that repeats,
// sampled at lattice coordinates (x, y).
float noise(float x, float y, int periodX, int periodY, int seed) {
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  // Eases the blend so that its slope is zero at each lattice point, which hides the cell borders:
  // a quarter of the way across a cell the weight is about 0.16.
  const float sx = fx * fx * (3.0f - 2.0f * fx);
  const float sy = fy * fy * (3.0f - 2.0f * fy);
  auto at = [&](int i, int j) { return hash(wrap(x0 + i, periodX), wrap(y0 + j, periodY), seed); };
  const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
  const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
  return top + (bottom - top) * sy;
}

// Three octaves of that noise, each twice as fine, from about 0 to 1.
float layered(float x, float y, int periodX, int periodY, int seed) {
  float sum = 0.0f;
  float weight = 0.5f;
  for (int octave = 0; octave < 3; ++octave) {
    sum += weight * noise(x, y, periodX, periodY, seed + octave);
    x *= 2.0f;
    y *= 2.0f;
    periodX *= 2;
    periodY *= 2;
    weight *= 0.5f;
  }
  return sum / 0.875f;
}

// Streaks of wood along x: a fine grain in bands, with slow changes of tone along the length.
float grain(int x, int y, int size, int seed) {
  const float u = static_cast<float>(x) / static_cast<float>(size);
  const float v = static_cast<float>(y) / static_cast<float>(size);
  // Cells are far longer along x than across it, which draws the noise out into streaks: at size
  // 512 they are about 85 pixels long and 3.2 wide.
  const float streak = layered(u * 6.0f, v * 160.0f, 6, 160, seed);
  // Seven seeds on, clear of the three that the streaks use.
  const float band = noise(u * 3.0f, v * 24.0f, 3, 24, seed + 7);
  return 0.65f * streak + 0.35f * band;
}

}  // namespace

std::shared_ptr<const MaterialTexture> floorBoardsPicture() {
  constexpr int kSize = 512;
  constexpr int kRows = 8;  // boards of 15 cm across 1.2 m
  constexpr int kRowPixels = kSize / kRows;
  constexpr int kBoardPixels = kSize / 2;  // boards 60 cm long
  const glm::vec3 oak(0.76f, 0.62f, 0.47f);
  Painter painter(kSize, kSize, "floor boards");
  for (int y = 0; y < kSize; ++y) {
    const int row = y / kRowPixels;
    // Shifts each row by its own amount, so that the joints of neighbouring rows do not line up.
    // The hash stays below 1, so the shift is 0 to 511.
    const int offset = static_cast<int>(hash(row, 0, 11) * kSize);
    for (int x = 0; x < kSize; ++x) {
      // Wrapping lets a board run off the right edge and carry on at the left, so the repeat shows
      // no cut. With an offset of 100, x = 511 gives 99 and x = 0 gives 100.
      const int along = wrap(x + offset, kSize);
      // Two boards a row, numbered 0 to 15 over the picture; the number picks the board's tone,
      // warmth and stretch of grain.
      const int board = row * 2 + along / kBoardPixels;
      const float tone = 0.88f + 0.16f * hash(board, 1, 12);
      const float warmth = hash(board, 2, 13) * 0.06f;
      // Reads the grain 37 rows further on for each board, so it breaks at the joints. Rows past
      // the picture's height are fine, because the noise repeats.
      const float wood = grain(x, y + board * 37, kSize, 14);
      glm::vec3 color = oak * tone * (0.84f + 0.3f * wood) + glm::vec3(warmth, 0.0f, -warmth);
      // A darker seam between boards, lengthways and at the joints.
      const int acrossRow = y % kRowPixels;
      const int acrossBoard = along % kBoardPixels;
      // Two pixels of 512 over 1.2 m make a seam of about 5 mm.
      if (acrossRow < 2 || acrossBoard < 2) color *= 0.55f;
      painter.set(x, y, color);
    }
  }
  return painter.finish();
}

std::shared_ptr<const MaterialTexture> woodGrainPicture() {
  constexpr int kSize = 256;
  Painter painter(kSize, kSize, "wood grain");
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float wood = grain(x, y, kSize, 21);
      // Brightness stays between 0.8 and 1.05 of a light base, leaving room for the material's
      // colour to tint it.
      painter.set(x, y, glm::vec3(0.9f, 0.85f, 0.8f) * (0.8f + 0.25f * wood));
    }
  }
  return painter.finish();
}

std::shared_ptr<const MaterialTexture> weavePicture() {
  constexpr int kSize = 128;
  constexpr int kThread = 4;  // pixels
  Painter painter(kSize, kSize, "weave");
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Over-under: alternate cells show the warp (along x) or the weft (along y).
      const bool warp = ((x / kThread) + (y / kThread)) % 2 == 0;
      const int across = warp ? y % kThread : x % kThread;
      // Rounds the thread by shading its sides: the four pixels across get 0.65, 0.88, 0.88 and
      // 0.65.
      const float thread = 1.0f - 0.35f * std::abs(static_cast<float>(across) - 1.5f) / 1.5f;
      const float fleck = layered(static_cast<float>(x) / 16.0f, static_cast<float>(y) / 16.0f,
                                  kSize / 16, kSize / 16, 31);
      const float value = 0.78f + 0.12f * thread + 0.1f * fleck;
      painter.set(x, y, glm::vec3(value));
    }
  }
  return painter.finish();
}

std::shared_ptr<const MaterialTexture> rugPicture() {
  constexpr int kSize = 256;
  const glm::vec3 field(0.84f, 0.8f, 0.73f);
  const glm::vec3 border(0.38f, 0.44f, 0.52f);
  const glm::vec3 accent(0.66f, 0.46f, 0.38f);
  Painter painter(kSize, kSize, "rug");
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize;
      const float v = (static_cast<float>(y) + 0.5f) / kSize;
      // Distance to the nearest side, so the bands below follow all four sides and meet at the
      // corners.
      const float edge = std::min({u, v, 1.0f - u, 1.0f - v});
      glm::vec3 color = field;
      if (edge < 0.1f) {
        color = border;
        // A thin accent line within the border, about 4 pixels wide at this size.
        if (edge > 0.045f && edge < 0.06f) color = accent;
      } else if (edge < 0.115f) {
        color = accent;
      } else {
        // A lattice of thin diamonds over the field.
        const float a = std::fmod(std::abs(u + v) * 6.0f, 1.0f);
        const float b = std::fmod(std::abs(u - v) * 6.0f + 6.0f, 1.0f);
        // Lines of the u + v family come every sixth of a unit and fill 0.06 of that spacing,
        // about 2.6 pixels along a row. The other family crosses them to close the diamonds.
        if (a < 0.06f || b < 0.06f) color = glm::mix(field, border, 0.3f);
      }
      const float pile = layered(u * 32.0f, v * 32.0f, 32, 32, 41);
      painter.set(x, y, color * (0.88f + 0.2f * pile));
    }
  }
  return painter.finish();
}

std::shared_ptr<const MaterialTexture> outsidePicture() {
  constexpr int kWidth = 256;
  constexpr int kHeight = 512;
  constexpr float kHorizon = 0.7f;  // from the top
  const glm::vec3 skyTop(0.5f, 0.7f, 0.93f);
  const glm::vec3 skyLow(0.86f, 0.93f, 0.98f);
  Painter painter(kWidth, kHeight, "outside");
  for (int y = 0; y < kHeight; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / kHeight;
    for (int x = 0; x < kWidth; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kWidth;
      // The tops of the trees beyond the garden rise and fall along the horizon.
      const float crown = 0.05f + 0.09f * layered(u * 6.0f, 0.0f, 64, 1, 51);
      glm::vec3 color;
      if (v < kHorizon - crown) {
        // Reaches the pale low sky at v = 0.6, just above or among the treetops, which lie between
        // about 0.56 and 0.65; the clamp holds that colour below it.
        const float height = v / (kHorizon - 0.1f);
        color = glm::mix(skyTop, skyLow, std::clamp(height, 0.0f, 1.0f));
        const float cloud = layered(u * 4.0f, v * 8.0f, 64, 64, 52);
        // Only noise above 0.55 shows as cloud: 0.75 gives half white, and the cap of 0.8 always
        // leaves some blue.
        color = glm::mix(color, glm::vec3(1.0f), std::clamp((cloud - 0.55f) * 2.5f, 0.0f, 0.8f));
      } else if (v < kHorizon) {
        const float leaves = layered(u * 40.0f, v * 40.0f, 64, 64, 53);
        color = glm::vec3(0.3f, 0.45f, 0.27f) * (0.75f + 0.45f * leaves);
      } else {
        // Lawn, lighter toward the house, with a paved path along the bottom.
        const float near = (v - kHorizon) / (1.0f - kHorizon);
        const float blades = layered(u * 48.0f, v * 96.0f, 64, 128, 54);
        color = glm::mix(glm::vec3(0.42f, 0.6f, 0.3f), glm::vec3(0.56f, 0.72f, 0.38f), near) *
                (0.85f + 0.25f * blades);
        // The path takes the lowest 18 percent of the ground, from about v = 0.946 down: the last
        // 28 of 512 rows.
        if (near > 0.82f) color = glm::vec3(0.78f, 0.76f, 0.72f) * (0.9f + 0.15f * blades);
      }
      painter.set(x, y, color);
    }
  }
  return painter.finish();
}

}  // namespace habitaro::room
