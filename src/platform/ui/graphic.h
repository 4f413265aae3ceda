#pragma once

#include "platform/component.h"
#include "platform/ui/color.h"
#include "platform/ui/rect.h"

namespace habitaro {

class RectTransform;

// Something drawn in a UI rect. Only graphics can be hit by the pointer, and only those with
// raycastTarget set: a label over a button lets the tap through to the button's picture.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  // The RectTransform of this object; null when it has none (then the graphic covers nothing).
  RectTransform* rectTransform() const;
  Rect rect() const;        // canvas units
  Rect screenRect() const;  // screen pixels
};

}  // namespace habitaro
