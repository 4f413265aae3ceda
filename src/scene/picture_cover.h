#pragma once

#include "platform/component.h"
#include "platform/ref.h"

namespace habitaro {

class RawImage;

// Keeps the picture of the RawImage on its object in proportion: the texture's middle part
// with the rect's aspect (in the rect's own units) is shown, so the picture fills its frame
// without being stretched. Without a texture the whole uv range is left as it is.
class PictureCover : public Component {
 public:
  void awake() override;
  void layout() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  Ref<RawImage> picture_;  // found once: this runs each frame for the picture of every list item
};

}  // namespace habitaro
