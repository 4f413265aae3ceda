/*
 * Collects the viewport and content objects of the scroll views it is given, and tells by identity
 * whether an object is one of them. A scroll view must go through enter() or add() before clips()
 * or holdsItems() can recognise its objects. itemRect() uses neither list: it places a child from
 * its content's frame without climbing the tree.
 */
#include "platform/ui/scroll_clips.h"

#include <algorithm>

#include "platform/game_object.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/widget_kind.h"

namespace habitaro {

namespace {

bool holds(const std::vector<const GameObject*>& objects, const GameObject& object) {
  return std::find(objects.begin(), objects.end(), &object) != objects.end();
}

}  // namespace

void ScrollClips::enter(const GameObject& object) {
  for (std::size_t i = 0; i < object.componentCount(); ++i) {
    const Component& component = object.component(i);
    if (!component.isDestroyed() && widgetTraits(component).scrollRect) {
      add(static_cast<const ScrollRect&>(component));
    }
  }
}

void ScrollClips::add(const ScrollRect& scroll) {
  // Either reference may be null; the other is still recorded.
  if (const RectTransform* view = scroll.viewport.get()) viewports_.push_back(&view->gameObject());
  if (const RectTransform* moved = scroll.content.get()) contents_.push_back(&moved->gameObject());
}

bool ScrollClips::clips(const GameObject& object) const {
  return !viewports_.empty() && holds(viewports_, object);
}

bool ScrollClips::holdsItems(const GameObject& object) const {
  return !contents_.empty() && holds(contents_, object);
}

std::optional<Rect> itemRect(const GameObject& child, const RectFrame& contentFrame) {
  // A RectFrame holds only origin and scale, so a child turned about z gets no rect.
  if (!child.activeInHierarchy() || child.transform().localRotation().z != 0.0f)
    return std::nullopt;
  const RectTransform* rect = rectTransformOf(child);
  if (!rect) return std::nullopt;
  return rect->frameIn(contentFrame).canvasRect();
}

}  // namespace habitaro
