#pragma once

#include "platform/component.h"

namespace habitaro {

// Keeps the picture of the RawImage on its object in proportion: the texture's middle part
// with the rect's aspect is shown, so the picture fills its frame without being stretched.
// Without a texture the whole uv range is left as it is.
class PictureCover : public Component {
 public:
  void layout() override;
};

}  // namespace habitaro
