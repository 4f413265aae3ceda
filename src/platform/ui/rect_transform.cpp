/*
 * Works out where a UI rect lies by applying anchors, pivot, offset and scale level by level,
 * starting from the nearest canvas or, without one, the screen. frame() gathers the chain of rects
 * and frameIn() does the step for one level; canvasRect(), screenRect() and size() read from that
 * result. The setters go the other way and solve for the fields. No frame is kept between calls,
 * so each query climbs the tree again.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <optional>
#include <typeinfo>
#include <vector>

#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"

namespace habitaro {

namespace {

RectFrame screenFrame(Scene& scene) {
  const Screen& screen = scene.screen();
  RectFrame frame;
  frame.local = {glm::vec2(0.0f),
                 glm::vec2(static_cast<float>(screen.width), static_cast<float>(screen.height))};
  return frame;
}

}  // namespace

RectFrame canvasFrame(const Canvas& canvas) {
  RectFrame frame;
  frame.local = canvas.rect();
  return frame;
}

RectTransform* rectTransformOf(const GameObject& object) {
  // A stored pointer is returned unchecked, so it must be reset before its component goes away.
  // Null is not remembered: an object without a rect is searched again on each call.
  if (object.foundRect_) return static_cast<RectTransform*>(object.foundRect_);
  RectTransform* found = nullptr;
  if (object.componentCount() > 0) {
    Component& first = object.component(0);
    if (typeid(first) == typeid(RectTransform) && !first.isDestroyed()) {
      found = static_cast<RectTransform*>(&first);
    }
  }
  if (!found) found = object.getComponent<RectTransform>();
  object.foundRect_ = found;
  return found;
}

Rect RectFrame::canvasRect() const {
  const glm::vec2 a = toCanvas(local.min);
  // A negative scale swaps the corners, so they are sorted below: local -10..30 at origin 100 and
  // scale -1 maps to 110 and 70, giving 70..110.
  const glm::vec2 b = toCanvas(local.max);
  return {glm::min(a, b), glm::max(a, b)};
}

RectFrame RectTransform::parentFrame() const {
  for (GameObject* object = gameObject().parent(); object; object = object->parent()) {
    // The canvas is tested before the rect because an object carrying both counts as the canvas
    // rect.
    if (const Canvas* canvas = object->getComponent<Canvas>()) return canvasFrame(*canvas);
    if (const RectTransform* rect = object->getComponent<RectTransform>()) return rect->frame();
  }
  return screenFrame(scene());
}

RectFrame RectTransform::frame() const {
  // The rects from this one up to the nearest canvas (or the screen), nearest first, whose frames
  // are then laid out from the top down: a loop rather than parentFrame() calling frame() again,
  // as a tree can be deeper than the call stack.
  std::vector<const RectTransform*> chain;
  std::optional<RectFrame> top;
  // Each pass either sets top or moves rect to an ancestor, so the loop ends. With a canvas on
  // this very object the chain stays empty and the canvas frame is the result.
  for (const RectTransform* rect = this; !top;) {
    if (const Canvas* own = rect->gameObject().getComponent<Canvas>()) {
      top = canvasFrame(*own);
      break;
    }
    chain.push_back(rect);
    rect = nullptr;
    for (GameObject* object = chain.back()->gameObject().parent(); object && !rect;
         object = object->parent()) {
      if (const Canvas* canvas = object->getComponent<Canvas>()) {
        top = canvasFrame(*canvas);
        break;
      }
      rect = object->getComponent<RectTransform>();
    }
    if (!top && !rect) top = screenFrame(scene());
  }
  RectFrame frame = *top;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    frame = (*it)->frameIn(frame);
  return frame;
}

RectFrame RectTransform::frameIn(const RectFrame& parent) const {
  const glm::vec2 parentSize = parent.local.size();
  const glm::vec2 areaMin = parent.local.min + parentSize * anchorMin;
  const glm::vec2 areaSize = parentSize * (anchorMax - anchorMin);
  const glm::vec2 rectSize = areaSize + sizeDelta;
  // With a parent spanning 0..200, both anchors 0.5, offset 10, size 100 and pivot 0.5, the pivot
  // point is 110 and the rect spans 60..160.
  const glm::vec2 pivotPoint = areaMin + areaSize * pivot + anchoredPosition;
  const glm::vec3& scale = gameObject().transform().localScale();

  RectFrame frame;
  frame.origin = parent.toCanvas(pivotPoint);
  // The object's own scale is left out of the origin above, so scaling leaves the pivot point in
  // place.
  frame.scale = parent.scale * glm::vec2(scale.x, scale.y);
  frame.local = {-rectSize * pivot, rectSize * (glm::vec2(1.0f) - pivot)};
  return frame;
}

Rect RectTransform::canvasRect() const {
  return frame().canvasRect();
}

Rect RectTransform::screenRect() const {
  const Rect rect = canvasRect();
  if (const Canvas* root = canvas()) return root->canvasToScreen(rect);
  return rect;
}

glm::vec2 RectTransform::size() const {
  return frame().local.size();
}

void RectTransform::stretch() {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  sizeDelta = glm::vec2(0.0f);
  anchoredPosition = glm::vec2(0.0f);
}

void RectTransform::setSize(glm::vec2 size) {
  // Inverts the size formula in frameIn(): under a parent 400 wide with anchors 0..1, a width of
  // 300 gives a sizeDelta of -100. The pivot point stays put, so the edges move around it.
  sizeDelta = size - parentFrame().local.size() * (anchorMax - anchorMin);
}

void RectTransform::setWidth(float width) {
  setSize({width, size().y});
}

void RectTransform::setHeight(float height) {
  setSize({size().x, height});
}

void RectTransform::setInsetFromEdges(float left, float right, float top, float bottom) {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  sizeDelta = {-(left + right), -(top + bottom)};
  // rect min = anchor min + anchoredPosition + (left + right) * pivot must land on the left and
  // bottom insets.
  anchoredPosition.x = left - (left + right) * pivot.x;
  // Measured from the bottom as y points up: top 30, bottom 10 and pivot 0.5 give -10, which in a
  // parent 100 high spans 10..70.
  anchoredPosition.y = bottom - (top + bottom) * pivot.y;
}

Canvas* RectTransform::canvas() const {
  return gameObject().getComponentInParent<Canvas>();
}

}  // namespace habitaro
