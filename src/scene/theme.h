#pragma once

#include "platform/ui/color.h"

namespace habitaro::theme {

// The app's design, defined once for every page: a calm light background, white cards, one
// accent colour, a four-step type scale, an 8-unit spacing grid and three corner radii. Sizes
// are canvas units of the 1080x1920 reference screen.

// Palette.
inline constexpr Color kBackground{0.957f, 0.961f, 0.969f, 1.0f};
inline constexpr Color kSurface{1.0f, 1.0f, 1.0f, 1.0f};
// Text fields and other quiet wells on the background.
inline constexpr Color kFieldSurface{0.914f, 0.925f, 0.941f, 1.0f};
inline constexpr Color kPrimary{0.039f, 0.384f, 0.365f, 1.0f};
inline constexpr Color kOnPrimary{1.0f, 1.0f, 1.0f, 1.0f};
// The accent at a light tint: secondary buttons, selected chips, picture placeholders.
inline constexpr Color kPrimaryTint{0.867f, 0.937f, 0.929f, 1.0f};
inline constexpr Color kText{0.102f, 0.118f, 0.141f, 1.0f};
// Secondary text and placeholders: dark enough for 4.5:1 on every surface it sits on, the text
// fields' wells and a pressed button included.
inline constexpr Color kMutedText{0.345f, 0.369f, 0.416f, 1.0f};
inline constexpr Color kDanger{0.702f, 0.180f, 0.208f, 1.0f};
inline constexpr Color kMenu{1.0f, 1.0f, 1.0f, 1.0f};
// A hairline under the bottom menu's top edge and between sections.
inline constexpr Color kDivider{0.871f, 0.882f, 0.902f, 1.0f};
// Toasts: light enough for the dark text their fade gives them.
inline constexpr Color kToast{0.988f, 0.851f, 0.859f, 1.0f};
inline constexpr Color kOnToast{0.102f, 0.118f, 0.141f, 1.0f};
inline constexpr Color kGreenToast{0.682f, 0.890f, 0.741f, 1.0f};
inline constexpr Color kOnGreenToast{0.102f, 0.118f, 0.141f, 1.0f};
// Beside the app's column in a window wider than a phone: a step darker than the background.
inline constexpr Color kSurround{0.882f, 0.890f, 0.906f, 1.0f};
inline constexpr Color kScrim{0.059f, 0.071f, 0.090f, 0.55f};
inline constexpr Color kClear{0.0f, 0.0f, 0.0f, 0.0f};

// Type scale.
inline constexpr float kDisplaySize = 96.0f;
inline constexpr float kTitleSize = 64.0f;
inline constexpr float kHeadlineSize = 48.0f;
inline constexpr float kBodySize = 40.0f;
inline constexpr float kCaptionSize = 32.0f;
inline constexpr float kIconSize = 64.0f;

// Spacing: every gap and inset is a multiple of the grid unit.
inline constexpr float kGrid = 8.0f;
constexpr float space(int units) {
  return kGrid * static_cast<float>(units);
}
inline constexpr float kPageMargin = space(5);  // 40: page edges to content
inline constexpr float kGap = space(3);         // 24: between neighbouring widgets

// Corner radii.
inline constexpr float kRadiusSmall = 16.0f;   // pictures' frames, chips' inner parts
inline constexpr float kRadiusMedium = 28.0f;  // buttons, fields
inline constexpr float kRadiusLarge = 40.0f;   // cards, dialogs, toasts
// Pictures inside a card: the card's radius less the picture's inset, so the corners run parallel.
inline constexpr float kRadiusPicture = 24.0f;

// Control sizes.
inline constexpr float kControlHeight = 136.0f;
inline constexpr float kMenuHeight = 180.0f;
inline constexpr float kRowHeight = 128.0f;  // the rows of a list of choices
// Toasts stand this high, a gap above the bottom menu.
inline constexpr float kToastHeight = 200.0f;

}  // namespace habitaro::theme
