/*
 * Sorts UI components by class and keeps the answer in a byte on the component. widgetTraits reads
 * that byte; while it is unfilled, traitBits builds it from an exact type comparison, with
 * dynamic_casts only for components outside the four common classes. Later calls just unpack bits.
 */
#include "platform/ui/widget_kind.h"

#include <cstdint>
#include <typeinfo>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace habitaro {

WidgetKind widgetKind(const Component& component) {
  const std::type_info& type = typeid(component);
  if (type == typeid(RectTransform)) return WidgetKind::Rect;
  if (type == typeid(Image)) return WidgetKind::Image;
  if (type == typeid(Text)) return WidgetKind::Text;
  if (type == typeid(RawImage)) return WidgetKind::RawImage;
  return WidgetKind::Other;
}

namespace {

// The traits in the byte a component keeps for them.
constexpr std::uint8_t kKnown = 1 << 0;
// Holds kinds 0 to 7 in bits 1 to 3; a larger value would spill into kScrollRect.
constexpr int kKindShift = 1;  // three bits
constexpr std::uint8_t kScrollRect = 1 << 4;
constexpr std::uint8_t kCanvas = 1 << 5;
constexpr std::uint8_t kInputField = 1 << 6;
constexpr std::uint8_t kGraphic = 1 << 7;

std::uint8_t traitBits(const Component& component) {
  const WidgetKind kind = widgetKind(component);
  auto bits = static_cast<std::uint8_t>(kKnown | (static_cast<int>(kind) << kKindShift));
  // An exact match settles the rest without a cast: an Image gives 1 + 2 + 128 = 131, a
  // RectTransform just 1.
  if (kind != WidgetKind::Other)
    return static_cast<std::uint8_t>(bits | kGraphic * (kind != WidgetKind::Rect));
  if (dynamic_cast<const ScrollRect*>(&component)) bits |= kScrollRect;
  if (dynamic_cast<const Canvas*>(&component)) bits |= kCanvas;
  if (dynamic_cast<const InputField*>(&component)) bits |= kInputField;
  if (dynamic_cast<const Graphic*>(&component)) bits |= kGraphic;
  return bits;
}

}  // namespace

WidgetTraits widgetTraits(const Component& component) {
  std::uint8_t& bits = component.widgetTraitBits_;
  // The first call must follow construction: inside a base constructor the dynamic type is still
  // the base, and that answer would stick.
  if (!(bits & kKnown)) bits = traitBits(component);
  return WidgetTraits{static_cast<WidgetKind>((bits >> kKindShift) & 7), (bits & kScrollRect) != 0,
                      (bits & kCanvas) != 0, (bits & kInputField) != 0, (bits & kGraphic) != 0};
}

}  // namespace habitaro
