#pragma once

#include <GLES3/gl3.h>

#include "platform/ui/texture.h"

namespace habitaro {

// Pictures whose pixels are on the GPU only (what cameras drew into a render texture), found by
// the stand-in Texture that widgets hold in their place. The 3D pass offers them to the UI pass.
class GpuPictures {
 public:
  virtual ~GpuPictures() = default;
  // The GL texture (rows bottom to top, premultiplied) showing `picture`; 0 when it is none.
  virtual GLuint textureOf(const Texture& picture) const = 0;
};

}  // namespace habitaro
