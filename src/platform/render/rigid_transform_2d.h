#pragma once

#include <cmath>

#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include "platform/ui/rect.h"

namespace habitaro {

// A rotation and a translation in the framebuffer plane: p -> xAxis * p.x + yAxis * p.y + offset.
// It places a laid-out (axis-aligned) rect where its rotated objects put it; lengths are kept, so
// distances measured before it are distances in pixels after it.
struct RigidTransform2D {
  glm::vec2 xAxis{1.0f, 0.0f};
  glm::vec2 yAxis{0.0f, 1.0f};
  glm::vec2 offset{0.0f};

  // Counter-clockwise by `radians` (y up) about `pivot`.
  static RigidTransform2D rotationAbout(glm::vec2 pivot, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    RigidTransform2D rotation;
    rotation.xAxis = {c, s};
    rotation.yAxis = {-s, c};
    rotation.offset = pivot - rotation.linear(pivot);
    return rotation;
  }

  glm::vec2 linear(glm::vec2 p) const { return xAxis * p.x + yAxis * p.y; }
  glm::vec2 apply(glm::vec2 p) const { return linear(p) + offset; }

  // This transform after `inner`: first inner, then this.
  RigidTransform2D after(const RigidTransform2D& inner) const {
    RigidTransform2D combined;
    combined.xAxis = linear(inner.xAxis);
    combined.yAxis = linear(inner.yAxis);
    combined.offset = apply(inner.offset);
    return combined;
  }

  bool isIdentity() const {
    return xAxis == glm::vec2(1.0f, 0.0f) && yAxis == glm::vec2(0.0f, 1.0f) &&
           offset == glm::vec2(0.0f);
  }

  // The axis-aligned rect around the transformed corners of `rect`.
  Rect bounds(const Rect& rect) const {
    const glm::vec2 a = apply(rect.min);
    const glm::vec2 b = apply({rect.max.x, rect.min.y});
    const glm::vec2 c = apply(rect.max);
    const glm::vec2 d = apply({rect.min.x, rect.max.y});
    return {glm::min(glm::min(a, b), glm::min(c, d)), glm::max(glm::max(a, b), glm::max(c, d))};
  }
};

}  // namespace habitaro
