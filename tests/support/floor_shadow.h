#pragma once

// The darkest point a contact shadow makes on the floor, read from three frames of one view: as
// shown, with no renderer casting a shadow, and without the model. The floor is where the last
// two agree (within a few levels); the shadow is how much darker the shown frame is there.

#include <cstdlib>

#include <glm/glm.hpp>

#include "platform/ui/texture.h"

namespace habitaro::testing {

struct FloorShadow {
  int darkness = 0;     // sum of the three channels
  glm::vec2 at{-1.0f};  // the darkest floor pixel, (-1, -1) without any shadow
};

inline int rgbSum(const Texture& picture, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * picture.width + x) * 4;
  return picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2];
}

inline FloorShadow darkestFloorShadow(const Texture& shown, const Texture& unshadowed,
                                      const Texture& bare) {
  FloorShadow shadow;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      if (std::abs(rgbSum(unshadowed, x, y) - rgbSum(bare, x, y)) > 3) continue;
      const int darker = rgbSum(unshadowed, x, y) - rgbSum(shown, x, y);
      if (darker > shadow.darkness) {
        shadow.darkness = darker;
        shadow.at = glm::vec2(x, y);
      }
    }
  }
  return shadow;
}

}  // namespace habitaro::testing
