#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include "platform/ui/texture.h"

namespace habitaro::testing {

struct Rgba {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

// A picture of `width` x `height` whose columns are cut into three bands: the left quarter
// `left`, the middle half `middle`, the right quarter `right`. A centre crop to a square keeps
// only the middle; stretching keeps all three.
inline Texture bandedPicture(int width, int height, Rgba left, Rgba middle, Rgba right) {
  Texture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = x < width / 4 ? left : x < width * 3 / 4 ? middle : right;
      std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  return picture;
}

inline Rgba pixelAt(const Texture& picture, int x, int y) {
  const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Each channel within `tolerance` of the expected one.
inline bool near(Rgba found, Rgba expected, int tolerance = 8) {
  auto close = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
  return close(found.r, expected.r) && close(found.g, expected.g) && close(found.b, expected.b) &&
         close(found.a, expected.a);
}

inline void writeBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace habitaro::testing
