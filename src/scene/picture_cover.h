#pragma once

#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui/rect.h"

namespace habitaro {

class RawImage;

// Keeps the picture of the RawImage on its object in proportion: the texture's middle part
// with the rect's aspect (in the rect's own units) is shown, so the picture fills its frame
// without being stretched. Without a texture the whole uv range is left as it is.
//
// The fit depends only on the texture's pixel size and the rect's size; it is worked out again
// only when one of them, or the uv range itself, changed since the last layout.
class PictureCover : public Component {
 public:
  void awake() override;
  void layout() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  // What the uv range was last worked out from, and the range it got.
  struct Fit {
    int textureWidth = 0;
    int textureHeight = 0;
    glm::vec2 size{0.0f};
    Rect uvRect;
  };

  Ref<RawImage> picture_;  // found once: this runs each frame for the picture of every list item
  Fit fit_;
  bool fitted_ = false;
};

}  // namespace habitaro
