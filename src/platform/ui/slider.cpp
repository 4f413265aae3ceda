/*
 * Keeps a number within a range that may change under it and mirrors it in the fill's right
 * anchor. Setters store a clamped number, then refresh the fill; reads clamp again, so a range
 * narrowed later still holds.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace habitaro {

float Slider::clamped(float value) const {
  // NaN fails every comparison, so std::clamp would pass it through.
  if (std::isnan(value)) value = minValue;
  return std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

float Slider::value() const {
  return clamped(value_);
}

void Slider::setValue(float value) {
  const float before = this->value();
  setValueWithoutNotify(value);
  const float after = this->value();
  if (after != before) onValueChanged.invoke(after);
}

void Slider::setValueWithoutNotify(float value) {
  value_ = clamped(value);
  updateFill();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  // Swapped bounds work too: from 10 to 0, a value of 4 gives -6 / -10 = 0.6.
  return (value() - minValue) / (maxValue - minValue);
}

void Slider::setNormalizedValue(float normalized) {
  setValue(minValue + (maxValue - minValue) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::updateFill() {
  if (RectTransform* fill = fillRect.get()) fill->anchorMax.x = normalizedValue();
}

void Slider::remapRefs(const EntityRemap& remap) {
  fillRect.remap(remap);
  onValueChanged.remapRefs(remap);
}

}  // namespace habitaro
