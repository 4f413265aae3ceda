#pragma once

#include <algorithm>

namespace habitaro {

// Linear RGBA in 0..1. The default is opaque white, so a plain widget shows its picture untinted.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kColorWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color kColorBlack{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color kColorClear{0.0f, 0.0f, 0.0f, 0.0f};

// Component-wise blend; `t` is clamped to 0..1 so a fade that overshoots never leaves the range.
inline Color lerp(const Color& from, const Color& to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

}  // namespace habitaro
