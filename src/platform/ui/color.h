#pragma once

#include <algorithm>
#include <cmath>

namespace habitaro {

// RGBA in 0..1. The UI writes its colours to the screen as they are, so for the eye they are
// sRGB-encoded values. The default is opaque white, so a plain widget shows its picture untinted.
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

// Relative luminance of an opaque colour whose channels are sRGB-encoded, as displays show them
// (0 black to 1 white).
inline float relativeLuminance(const Color& color) {
  auto linear = [](float channel) {
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(color.r) + 0.7152f * linear(color.g) + 0.0722f * linear(color.b);
}

// How far apart two colours are to the eye, from 1 (the same) to 21 (black on white): the ratio
// of their luminances, each with a little flare added. Text needs 4.5 on its background to be
// read comfortably.
inline float contrastRatio(const Color& a, const Color& b) {
  const float la = relativeLuminance(a);
  const float lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace habitaro
