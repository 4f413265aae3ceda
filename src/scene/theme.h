#pragma once

#include "platform/ui/color.h"

namespace habitaro::theme {

// The app's palette and type scale, defined once for every page.
inline constexpr Color kBackground{0.97f, 0.97f, 0.98f, 1.0f};
inline constexpr Color kSurface{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color kPrimary{0.13f, 0.42f, 0.85f, 1.0f};
inline constexpr Color kOnPrimary{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color kText{0.11f, 0.12f, 0.14f, 1.0f};
inline constexpr Color kMutedText{0.45f, 0.47f, 0.52f, 1.0f};
inline constexpr Color kMenu{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color kToast{0.98f, 0.89f, 0.88f, 1.0f};
inline constexpr Color kGreenToast{0.80f, 0.94f, 0.82f, 1.0f};
inline constexpr Color kScrim{0.0f, 0.0f, 0.0f, 0.55f};

inline constexpr float kTitleSize = 64.0f;
inline constexpr float kBodySize = 40.0f;
inline constexpr float kMenuHeight = 180.0f;

}  // namespace habitaro::theme
