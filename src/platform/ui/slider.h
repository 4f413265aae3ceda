#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace habitaro {

// A value between minValue and maxValue shown as a fill bar: fillRect's anchorMax.x is the
// normalised value. Set from code only (it has no drag handle). The range may be changed at any
// time; value() always lies inside the current range (either bound may be the larger).
class Slider : public Component {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  Ref<RectTransform> fillRect;
  UiEvent<float> onValueChanged;

  float value() const;
  // Clamped to the range; fires onValueChanged when the value changes.
  void setValue(float value);
  void setValueWithoutNotify(float value);
  // 0 at minValue, 1 at maxValue; 0 when the range is empty.
  float normalizedValue() const;
  void setNormalizedValue(float normalized);

  // Keeps the fill right when the range was changed directly.
  void layout() override { updateFill(); }
  void remapRefs(const EntityRemap& remap) override;

 private:
  float clamped(float value) const;
  void updateFill();

  float value_ = 0.0f;
};

}  // namespace habitaro
