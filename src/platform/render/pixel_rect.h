#pragma once

#include <cmath>
#include <optional>

#include "platform/ui/rect.h"

namespace habitaro {

// A rect in whole framebuffer pixels, so that glyph bitmaps land texel on pixel and scissor boxes
// cut where GL does.
struct PixelRect {
  int left = 0;
  int bottom = 0;
  int width = 0;
  int height = 0;

  // `rect` with each edge rounded to the nearest pixel boundary.
  static PixelRect around(const Rect& rect) {
    const int left = static_cast<int>(std::lround(rect.min.x));
    const int bottom = static_cast<int>(std::lround(rect.min.y));
    return {left, bottom, static_cast<int>(std::lround(rect.max.x)) - left,
            static_cast<int>(std::lround(rect.max.y)) - bottom};
  }
  Rect toRect() const {
    return {{static_cast<float>(left), static_cast<float>(bottom)},
            {static_cast<float>(left + width), static_cast<float>(bottom + height)}};
  }
};

// The pixels text of `pixelSize` is drawn into for `rect`; nullopt when the size or the rounded
// rect is empty, so that nothing is laid out for it.
inline std::optional<PixelRect> textPixels(int pixelSize, const Rect& rect) {
  if (pixelSize <= 0) return std::nullopt;
  const PixelRect pixels = PixelRect::around(rect);
  if (pixels.width <= 0 || pixels.height <= 0) return std::nullopt;
  return pixels;
}

}  // namespace habitaro
