#pragma once

#include <memory>

#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "platform/ui/texture.h"

namespace habitaro {

// A texture stretched over the rect; uvRect picks the part of the texture shown (0..1 each way).
class RawImage : public Graphic {
 public:
  std::shared_ptr<const Texture> texture;
  Rect uvRect{{0.0f, 0.0f}, {1.0f, 1.0f}};
  float cornerRadius = 0.0f;  // canvas units; rounds the picture's corners like Image's
};

}  // namespace habitaro
