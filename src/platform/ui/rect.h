#pragma once

#include <glm/vec2.hpp>

namespace habitaro {

// Axis-aligned rectangle, origin bottom-left, y up. `contains` is half-open (min inclusive, max
// exclusive) so that two widgets sharing an edge never both claim a point on it.
struct Rect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool contains(glm::vec2 point) const {
    return point.x >= min.x && point.x < max.x && point.y >= min.y && point.y < max.y;
  }
  bool overlaps(const Rect& other) const {
    return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y && other.min.y < max.y;
  }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace habitaro
