#pragma once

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

}  // namespace habitaro
