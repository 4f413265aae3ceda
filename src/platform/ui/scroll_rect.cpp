/*
 * Scrolls by writing the content's anchoredPosition, from drags, the wheel, setNormalizedPosition
 * and lateUpdate, which runs inertia and springs the content back to its ends. Distances are in
 * the units of the content's parent. calculateOffset reads bounds stored by updateBounds, so each
 * mover refreshes them first. onBeginDrag records the start that onDrag measures from, and
 * lateUpdate compares with the last recorded state to estimate drag velocity and decide whether to
 * notify.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"

namespace habitaro {

namespace {

// Past an end the content moves less and less the further it is pulled: never more than the
// view's size.
float rubberDelta(float overStretching, float viewSize) {
  // In a view of 100, a pull of 100 gives 100 * (1 - 1 / 1.55), about 35.5, and a pull of 1000
  // about 84.6.
  return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
         (overStretching < 0.0f ? -1.0f : 1.0f);
}

// Critically damped spring towards `target` that reaches it in about `smoothTime` seconds
// (a rational approximation of the exponential, exact enough for frame steps).
float smoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // Keeps omega finite when the smooth time is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Close to exp(-x): at x = 1 it is 1 / 2.715, about 0.368.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    speed = 0.0f;
  }
  return output;
}

}  // namespace

// anchoredPosition counts in the parent's units, so canvas distances are divided by this: at scale
// 2, 30 canvas units are 15 here. A zero scale becomes 1 to keep the divisions finite.
glm::vec2 ScrollRect::canvasPerUnit() const {
  glm::vec2 scale(1.0f);
  if (const RectTransform* moved = content.get()) scale = moved->parentFrame().scale;
  if (scale.x == 0.0f) scale.x = 1.0f;
  if (scale.y == 0.0f) scale.y = 1.0f;
  return scale;
}

Rect ScrollRect::viewRect() const {
  if (const RectTransform* view = viewport.get()) return view->canvasRect();
  if (const RectTransform* own = gameObject().getComponent<RectTransform>()) {
    return own->canvasRect();
  }
  return {};
}

// Leaves the stored bounds alone, so const queries can use it. Only the scale is divided out, not
// the parent's origin, which is enough because offsets come from differences between the two
// rects.
ScrollRect::Bounds ScrollRect::computeBounds() const {
  const glm::vec2 scale = canvasPerUnit();
  const auto toUnits = [&](const Rect& rect) {
    const glm::vec2 a = rect.min / scale;
    const glm::vec2 b = rect.max / scale;
    return Rect{glm::min(a, b), glm::max(a, b)};
  };
  Bounds bounds;
  bounds.view = toUnits(viewRect());
  const RectTransform* moved = content.get();
  if (!moved) return bounds;
  const Rect rect = toUnits(moved->canvasRect());
  // A content smaller than the view counts as filling it, resting against the edge its pivot
  // points at, so that a short list stays put at its top instead of floating.
  glm::vec2 size = rect.size();
  glm::vec2 center = rect.center();
  const glm::vec2 excess = bounds.view.size() - size;
  for (int axis = 0; axis < 2; ++axis) {
    // For a view 0..100 and a content 60..100 with pivot 1, the excess is 60: the center moves
    // from 80 to 50 and the size becomes 100, so the content counts as 0..100 and needs no
    // correction.
    if (excess[axis] > 0.0f) {
      center[axis] -= excess[axis] * (moved->pivot[axis] - 0.5f);
      size[axis] = bounds.view.size()[axis];
    }
  }
  bounds.content = {center - size * 0.5f, center + size * 0.5f};
  return bounds;
}

void ScrollRect::updateBounds() {
  const Bounds bounds = computeBounds();
  viewBounds_ = bounds.view;
  contentBounds_ = bounds.content;
}

// Call after updateBounds; older bounds recorded here would look like a change in the next
// lateUpdate and notify again.
void ScrollRect::updatePrevData() {
  if (const RectTransform* moved = content.get()) prevPosition_ = moved->anchoredPosition;
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
}

glm::vec2 ScrollRect::pointerInUnits(glm::vec2 screenPoint) const {
  const Canvas* root = content ? content->canvas() : nullptr;
  const glm::vec2 canvasPoint = root ? root->screenToCanvas(screenPoint) : screenPoint;
  return canvasPoint / canvasPerUnit();
}

// How far the content, moved by `delta`, would have to move back to sit inside its ends.
glm::vec2 ScrollRect::calculateOffset(glm::vec2 delta) const {
  glm::vec2 offset(0.0f);
  if (movementType == MovementType::Unrestricted) return offset;
  const glm::vec2 min = contentBounds_.min + delta;
  const glm::vec2 max = contentBounds_.max + delta;
  // Gaps this small are taken as rounding, so a content resting at its end is not corrected
  // forever.
  constexpr float kSlack = 0.001f;
  if (horizontal) {
    const float minOffset = viewBounds_.min.x - min.x;
    const float maxOffset = viewBounds_.max.x - max.x;
    // A negative minOffset is a gap at the left, a positive maxOffset one at the right. With view
    // 0..100 and content -150..50, maxOffset is 50, which brings the right end back to 100.
    if (minOffset < -kSlack) {
      offset.x = minOffset;
    } else if (maxOffset > kSlack) {
      offset.x = maxOffset;
    }
  }
  if (vertical) {
    const float minOffset = viewBounds_.min.y - min.y;
    const float maxOffset = viewBounds_.max.y - max.y;
    if (maxOffset > kSlack) {
      offset.y = maxOffset;
    } else if (minOffset < -kSlack) {
      offset.y = minOffset;
    }
  }
  return offset;
}

void ScrollRect::setContentAnchoredPosition(glm::vec2 position) {
  RectTransform* moved = content.get();
  if (!moved) return;
  // An axis that does not scroll keeps its position, whatever the caller worked out for it.
  if (!horizontal) position.x = moved->anchoredPosition.x;
  if (!vertical) position.y = moved->anchoredPosition.y;
  if (position == moved->anchoredPosition) return;
  moved->anchoredPosition = position;
  updateBounds();
}

void ScrollRect::onInitializePotentialDrag(const PointerEvent& event) {
  // Each drag callback stores its event so that onDisable can end a drag without one of its own.
  lastEvent_ = event;
  if (isActiveAndEnabled()) stopMovement();
}

void ScrollRect::onBeginDrag(const PointerEvent& event) {
  lastEvent_ = event;
  if (!isActiveAndEnabled() || !content) return;
  updateBounds();
  pointerStart_ = pointerInUnits(event.position);
  contentStart_ = content->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::onDrag(const PointerEvent& event) {
  lastEvent_ = event;
  if (!dragging_ || !isActiveAndEnabled() || !content) return;
  updateBounds();
  // Measured from the start of the drag rather than added up from event deltas, so resistance at
  // an end does not accumulate and the content returns with the pointer.
  glm::vec2 position = contentStart_ + pointerInUnits(event.position) - pointerStart_;
  const glm::vec2 offset = calculateOffset(position - content->anchoredPosition);
  // First puts the content exactly at its end, where Clamped leaves it. Elastic then gives part of
  // the pull back: 100 too far in a view of 100 has offset -100 and ends up about 35.5 past the
  // end.
  position += offset;
  if (movementType == MovementType::Elastic) {
    for (int axis = 0; axis < 2; ++axis) {
      if (offset[axis] != 0.0f) {
        position[axis] -= rubberDelta(offset[axis], viewBounds_.size()[axis]);
      }
    }
  }
  setContentAnchoredPosition(position);
}

void ScrollRect::onEndDrag(const PointerEvent& event) {
  lastEvent_ = event;
  dragging_ = false;
}

void ScrollRect::onDisable() {
  velocity = glm::vec2(0.0f);
  scrolling_ = false;
  // A drag left open would keep lateUpdate from gliding or springing back once the view is enabled
  // again.
  if (dragging_) onEndDrag(lastEvent_);
  dragging_ = false;
}

void ScrollRect::scroll(float wheelDelta) {
  if (!isActiveAndEnabled() || !content || wheelDelta == 0.0f) return;
  updateBounds();
  glm::vec2 delta(0.0f);
  // With both axes enabled the wheel moves only the vertical one.
  if (vertical) {
    delta.y = -wheelDelta;
  } else if (horizontal) {
    delta.x = -wheelDelta;
  }
  glm::vec2 position = content->anchoredPosition + delta * scrollSensitivity;
  // Only Clamped is held at the ends here; an Elastic content may pass them and is pulled back by
  // lateUpdate.
  if (movementType == MovementType::Clamped) {
    position += calculateOffset(position - content->anchoredPosition);
  }
  setContentAnchoredPosition(position);
  scrolling_ = true;
}

glm::vec2 ScrollRect::normalizedPosition() const {
  const Bounds bounds = computeBounds();
  glm::vec2 result(0.0f);
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden = bounds.content.size()[axis] - bounds.view.size()[axis];
    // With nothing hidden the division would be by about zero, so the answer is simply 0 or 1.
    if (hidden <= 0.001f) {
      result[axis] = bounds.view.min[axis] > bounds.content.min[axis] ? 1.0f : 0.0f;
    } else {
      // The hidden share below or left of the view: view 0..100 and content -50..250 give 50 / 200
      // = 0.25. At 1 the top or right ends meet.
      result[axis] = (bounds.view.min[axis] - bounds.content.min[axis]) / hidden;
    }
  }
  return result;
}

void ScrollRect::setNormalizedPosition(glm::vec2 position) {
  RectTransform* moved = content.get();
  if (!moved) return;
  updateBounds();
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    // Position 1 with a view 0..100 and a content 300 long hides 200, so the content's lower edge
    // goes to -200 and its upper edge to 100.
    const float contentMin = viewBounds_.min[axis] - position[axis] * hidden;
    const float target = moved->anchoredPosition[axis] + contentMin - contentBounds_.min[axis];
    if (std::abs(moved->anchoredPosition[axis] - target) > 0.01f) {
      moved->anchoredPosition[axis] = target;
      velocity[axis] = 0.0f;
    }
  }
  updateBounds();
}

void ScrollRect::lateUpdate() {
  if (!content) return;
  // The view or the content may have been resized or moved since the bounds were last stored.
  updateBounds();
  const float dt = static_cast<float>(scene().time().deltaTime);
  glm::vec2 offset = calculateOffset(glm::vec2(0.0f));
  // A zero time step skips the motion, which divides by dt, but changes made elsewhere are still
  // reported below.
  if (dt > 0.0f) {
    if (!dragging_ && (offset != glm::vec2(0.0f) || velocity != glm::vec2(0.0f))) {
      glm::vec2 position = content->anchoredPosition;
      for (int axis = 0; axis < 2; ++axis) {
        if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
          float speed = velocity[axis];
          // In a frame with wheel input the spring is three times slower, so it does not fight the
          // wheel as hard.
          const float smoothTime = scrolling_ ? elasticity * 3.0f : elasticity;
          position[axis] =
              smoothDamp(position[axis], position[axis] + offset[axis], speed, smoothTime, dt);
          if (std::abs(speed) < 1.0f) speed = 0.0f;
          velocity[axis] = speed;
        } else if (inertia) {
          // decelerationRate is the share of speed left after one second, whatever the frame rate:
          // at 0.1, a speed of 1000 is about 316 after half a second. The decay alone would not
          // reach zero, so speeds below 1 are cut off.
          velocity[axis] *= std::pow(decelerationRate, dt);
          if (std::abs(velocity[axis]) < 1.0f) velocity[axis] = 0.0f;
          position[axis] += velocity[axis] * dt;
        } else {
          velocity[axis] = 0.0f;
        }
      }
      if (movementType == MovementType::Clamped) {
        position += calculateOffset(position - content->anchoredPosition);
      }
      setContentAnchoredPosition(position);
    }
    if (dragging_ && inertia) {
      // Taken from the content, not the pointer, so resistance past an end slows the glide that
      // follows release.
      const glm::vec2 frameVelocity = (content->anchoredPosition - prevPosition_) / dt;
      // Blends in a share of the new speed to smooth jitter: a fifth at dt 0.02. The cap at 1
      // keeps a long frame from overshooting the measured speed.
      velocity += (frameVelocity - velocity) * std::min(1.0f, dt * 10.0f);
    }
  }
  // The recorded state changes only when this test passes, so a resize of the view or content
  // notifies as well as a move.
  if (viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
      content->anchoredPosition != prevPosition_) {
    onValueChanged.invoke(normalizedPosition());
    // After the listeners, so that a listener shifting the content is not counted as movement.
    updateBounds();
    updatePrevData();
  }
  // The wheel flag lasts for one lateUpdate; scroll() has to set it again in later frames.
  scrolling_ = false;
}

void ScrollRect::remapRefs(const EntityRemap& remap) {
  content.remap(remap);
  viewport.remap(remap);
  onValueChanged.remapRefs(remap);
}

}  // namespace habitaro
