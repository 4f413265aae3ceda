/*
 * Sorts a component into a widget kind by comparing its runtime type with four known classes.
 */
#include "platform/ui/widget_kind.h"

#include <typeinfo>

#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace habitaro {

WidgetKind widgetKind(const Component& component) {
  // On a reference to a polymorphic object, typeid yields the most derived class, so a subclass
  // matches none of the tests below.
  const std::type_info& type = typeid(component);
  if (type == typeid(RectTransform)) return WidgetKind::Rect;
  if (type == typeid(Image)) return WidgetKind::Image;
  if (type == typeid(Text)) return WidgetKind::Text;
  if (type == typeid(RawImage)) return WidgetKind::RawImage;
  return WidgetKind::Other;
}

}  // namespace habitaro
