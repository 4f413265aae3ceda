#include "scene/picture_cover.h"

#include <glm/common.hpp>

#include "platform/game_object.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {
namespace {

// The middle part of a width x height picture with the aspect of a frame of `size`; the whole
// range when either has no area.
Rect coverUv(int width, int height, glm::vec2 size) {
  if (width <= 0 || height <= 0 || size.x <= 0.0f || size.y <= 0.0f) {
    return Rect{{0.0f, 0.0f}, {1.0f, 1.0f}};
  }
  const float frameAspect = size.x / size.y;
  const float pictureAspect = static_cast<float>(width) / static_cast<float>(height);
  if (pictureAspect > frameAspect) {
    const float shown = frameAspect / pictureAspect;
    return Rect{{(1.0f - shown) * 0.5f, 0.0f}, {(1.0f + shown) * 0.5f, 1.0f}};
  }
  const float shown = pictureAspect / frameAspect;
  return Rect{{0.0f, (1.0f - shown) * 0.5f}, {1.0f, (1.0f + shown) * 0.5f}};
}

}  // namespace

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
  const int width = texture ? texture->width : 0;
  const int height = texture ? texture->height : 0;
  const Rect& shownNow = picture->uvRect;
  if (fitted_ && fit_.textureWidth == width && fit_.textureHeight == height && fit_.size == size &&
      fit_.uvRect.min == shownNow.min && fit_.uvRect.max == shownNow.max) {
    return;
  }
  picture->uvRect = coverUv(width, height, size);
  fit_ = Fit{width, height, size, picture->uvRect};
  fitted_ = true;
}

void PictureCover::remapRefs(const EntityRemap& remap) {
  picture_.remap(remap);
}

}  // namespace habitaro
