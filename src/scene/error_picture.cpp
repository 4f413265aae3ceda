/*
 * Fills a 128 by 128 RGBA texture pixel by pixel: an opaque light grey tile, framed and crossed in
 * darker grey.
 */
#include "scene/error_picture.h"

#include <cstdlib>

namespace habitaro {

std::shared_ptr<const Texture> makeErrorPicture() {
  constexpr int kSize = 128;
  auto picture = std::make_shared<Texture>();
  picture->width = kSize;
  picture->height = kSize;
  picture->name = "ErrorImg";
  picture->rgba.resize(std::size_t{kSize} * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Two diagonals and a border, darker than the tile.
      const bool border = x < 6 || y < 6 || x >= kSize - 6 || y >= kSize - 6;
      // Each diagonal covers 7 pixels of a row: at y = 60 one spans x 57 to 63, the other 64 to
      // 70, since x + y must be within 3 of 127.
      const bool diagonal = std::abs(x - y) < 4 || std::abs(x + y - (kSize - 1)) < 4;
      const std::uint8_t shade = (border || diagonal) ? 176 : 228;
      std::uint8_t* pixel =
          &picture->rgba[(std::size_t{static_cast<std::size_t>(y)} * kSize + x) * 4];
      pixel[0] = shade;
      pixel[1] = shade;
      pixel[2] = shade;
      pixel[3] = 255;
    }
  }
  return picture;
}

}  // namespace habitaro
