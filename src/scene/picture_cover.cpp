#include "scene/picture_cover.h"

#include <glm/common.hpp>

#include "platform/game_object.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {

void PictureCover::awake() {
  picture_.reset(gameObject().getComponent<RawImage>());
}

void PictureCover::layout() {
  if (!picture_) picture_.reset(gameObject().getComponent<RawImage>());
  RawImage* picture = picture_.get();
  if (picture == nullptr) return;
  const Texture* texture = picture->texture.get();
  const RectTransform* rect = rectTransformOf(gameObject());
  // Anchors at one point fix the size by the rect's own fields; only stretched ones need the
  // parent's.
  const glm::vec2 size =
      !rect ? glm::vec2(0.0f)
            : glm::abs(rect->anchorMin == rect->anchorMax ? rect->sizeDelta : rect->size());
  if (texture == nullptr || texture->width <= 0 || texture->height <= 0 || size.x <= 0.0f ||
      size.y <= 0.0f) {
    picture->uvRect = Rect{{0.0f, 0.0f}, {1.0f, 1.0f}};
    return;
  }
  const float frameAspect = size.x / size.y;
  const float pictureAspect =
      static_cast<float>(texture->width) / static_cast<float>(texture->height);
  if (pictureAspect > frameAspect) {
    const float shown = frameAspect / pictureAspect;
    picture->uvRect = Rect{{(1.0f - shown) * 0.5f, 0.0f}, {(1.0f + shown) * 0.5f, 1.0f}};
  } else {
    const float shown = pictureAspect / frameAspect;
    picture->uvRect = Rect{{0.0f, (1.0f - shown) * 0.5f}, {1.0f, (1.0f + shown) * 0.5f}};
  }
}

void PictureCover::remapRefs(const EntityRemap& remap) {
  picture_.remap(remap);
}

}  // namespace habitaro
