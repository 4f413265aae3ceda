#pragma once

#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/ui/rect.h"

namespace habitaro {

class Canvas;

// Where a local rect sits on the canvas: canvas = origin + scale * local.
struct RectFrame {
  glm::vec2 origin{0.0f};  // canvas position of the local origin (the pivot point)
  glm::vec2 scale{1.0f};   // canvas units per local unit, the product of the localScales above
  Rect local;              // the rect in its own local units, relative to its pivot

  glm::vec2 toCanvas(glm::vec2 local) const { return origin + scale * local; }
  Rect canvasRect() const;
};

// Rectangle of a UI object relative to its parent's rectangle, in the parent's local units:
//
//   anchor area = parent rect min + parent size * [anchorMin, anchorMax]
//   size        = anchor area size + sizeDelta
//   pivot point = anchor area min + anchor area size * pivot + anchoredPosition
//   rect        = pivot point - size * pivot .. pivot point + size * (1 - pivot)
//
// The object's transform localScale (x, y) scales the rect and everything below it about the
// pivot point. The parent is the nearest ancestor with a RectTransform or a Canvas; an object
// carrying the Canvas is the canvas rect itself. Without any canvas above, the root is the screen
// at one unit per pixel. The transform's localPosition plays no part: anchoredPosition is the
// position of a UI object.
//
// Rects are computed on demand from the fields, never cached, so they cannot go stale.
class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // In canvas units, origin bottom-left, y up.
  Rect canvasRect() const;
  // In screen pixels.
  Rect screenRect() const;
  // Size of the rect in its own local units (before any scale).
  glm::vec2 size() const;
  RectFrame frame() const;
  // frame() given the frame of the rect this one is anchored in (parentFrame()): a walk down the
  // tree computes each frame once from its parent's instead of climbing to the canvas each time.
  // The object must not carry a Canvas (a canvas's frame is its own rect).
  RectFrame frameIn(const RectFrame& parent) const;
  // Frame of the rect this one is anchored in.
  RectFrame parentFrame() const;

  // Fills the parent: anchors 0..1, no size delta, no offset.
  void stretch();
  // Gives the rect this size, whatever its anchors.
  void setSize(glm::vec2 size);
  void setWidth(float width);
  void setHeight(float height);
  // Stretches over the parent with these distances to its edges (in the parent's units).
  void setInsetFromEdges(float left, float right, float top, float bottom);

  // Nearest Canvas on this object or above; null when there is none.
  Canvas* canvas() const;
};

// The RectTransform of `object`, or null: getComponent<RectTransform>() with a shortcut for the
// usual case of a UI object whose first component is its rect, for walks over long lists.
RectTransform* rectTransformOf(const GameObject& object);
// The frame of `canvas`'s own rect: origin at the canvas's corner, one canvas unit per unit.
RectFrame canvasFrame(const Canvas& canvas);

}  // namespace habitaro
