#pragma once

#include <glm/glm.hpp>

namespace habitaro {

// An axis-aligned box. A default box is empty (it encloses nothing until it grows).
struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  bool empty = true;

  static Bounds fromMinMax(glm::vec3 min, glm::vec3 max) { return {min, max, false}; }
  static Bounds fromCenterSize(glm::vec3 center, glm::vec3 size) {
    return {center - size * 0.5f, center + size * 0.5f, false};
  }

  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }

  void encapsulate(glm::vec3 point) {
    if (empty) {
      min = max = point;
      empty = false;
      return;
    }
    min = glm::min(min, point);
    max = glm::max(max, point);
  }
  void encapsulate(const Bounds& other) {
    if (other.empty) return;
    encapsulate(other.min);
    encapsulate(other.max);
  }
};

// The box around `local` after `matrix` (all eight corners transformed).
Bounds transformBounds(const Bounds& local, const glm::mat4& matrix);

}  // namespace habitaro
