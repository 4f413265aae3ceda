#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace habitaro {

// A decoded picture in memory: rows bottom to top, 4 bytes per pixel. Widgets hold it as
// std::shared_ptr<const Texture>, so one download can be shown by many widgets without copies.
struct Texture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::string name;
};

// True when `picture` has pixels and exactly width * height * 4 bytes of them: what the codecs
// and the GL upload need before they index the bytes.
inline bool isWholeTexture(const Texture& picture) {
  return picture.width > 0 && picture.height > 0 &&
         picture.rgba.size() ==
             static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4;
}

}  // namespace habitaro
