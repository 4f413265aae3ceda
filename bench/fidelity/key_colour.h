#pragma once

// The colour behind the model in the silhouette frames of both renderers: a magenta no
// furniture is made of, so a pixel far from it is the model's.

#include "platform/ui/color.h"

namespace habitaro {

inline constexpr Color kKeyColour{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr int kKeyRgb[3] = {255, 0, 255};

}  // namespace habitaro
