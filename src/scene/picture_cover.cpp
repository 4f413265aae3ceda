#include "scene/picture_cover.h"

#include "platform/game_object.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {

void PictureCover::layout() {
  auto* picture = gameObject().getComponent<RawImage>();
  if (picture == nullptr) return;
  const Rect frame = picture->rect();
  const Texture* texture = picture->texture.get();
  if (texture == nullptr || texture->width <= 0 || texture->height <= 0 || frame.width() <= 0.0f ||
      frame.height() <= 0.0f) {
    picture->uvRect = Rect{{0.0f, 0.0f}, {1.0f, 1.0f}};
    return;
  }
  const float frameAspect = frame.width() / frame.height();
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

}  // namespace habitaro
