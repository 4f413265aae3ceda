#pragma once

#include <memory>

#include "platform/ui/graphic.h"
#include "platform/ui/texture.h"

namespace habitaro {

// A picture tinted by `color`, or, without a sprite, a rect filled with `color` (with rounded
// corners when cornerRadius > 0). With preserveAspect the picture is fitted inside the rect
// keeping its proportions; the hit area stays the whole rect.
class Image : public Graphic {
 public:
  std::shared_ptr<const Texture> sprite;
  float cornerRadius = 0.0f;  // canvas units
  bool preserveAspect = false;
};

}  // namespace habitaro
