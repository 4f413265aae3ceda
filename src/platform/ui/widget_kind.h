#pragma once

#include "platform/component.h"

namespace habitaro {

// The classes the UI's walks meet on almost every object, told apart by their exact type. A walk
// looks at each component of each object it visits for a canvas, a scroll view, an input field
// and graphics, and a dynamic_cast for each costs more than the rest of the visit; these four are
// none of the first three, and the last three are graphics. Subclasses of them are Other, found
// by dynamic_cast like any other component.
enum class WidgetKind { Rect, Image, RawImage, Text, Other };

WidgetKind widgetKind(const Component& component);

// What the UI's walks ask of every component they meet: its kind and, for the others, whether it
// is a scroll view, a canvas, an input field or a graphic. A component's class never changes, so
// this is worked out once for each component and kept on it; a walk then casts none of them.
struct WidgetTraits {
  WidgetKind kind = WidgetKind::Other;
  bool scrollRect = false;
  bool canvas = false;
  bool inputField = false;
  bool graphic = false;
};

WidgetTraits widgetTraits(const Component& component);

}  // namespace habitaro
