/*
 * Answers where a graphic lies by looking up the RectTransform on its object at each call, with an
 * empty default rect when there is none.
 */
#include "platform/ui/graphic.h"

#include "platform/game_object.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {

RectTransform* Graphic::rectTransform() const {
  return gameObject().getComponent<RectTransform>();
}

Rect Graphic::rect() const {
  const RectTransform* own = rectTransform();
  return own ? own->canvasRect() : Rect{};
}

Rect Graphic::screenRect() const {
  const RectTransform* own = rectTransform();
  return own ? own->screenRect() : Rect{};
}

}  // namespace habitaro
