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

}  // namespace habitaro
