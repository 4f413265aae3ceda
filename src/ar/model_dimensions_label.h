#pragma once

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/world/camera.h"

namespace habitaro {

class SelectionToolsScript;

// While a placed model is selected, its real width x depth x height in centimetres on a chip
// beside it on the screen: to its right where there is room, else to its left, else above it;
// always inside the screen and above the tool buttons. The chip hides with no selection, or when
// the model is behind the camera.
class ModelDimensionsLabel : public Component {
 public:
  // The page whose selection (its osam) the chip follows.
  Ref<SelectionToolsScript> tools;
  Ref<Camera> arCamera;
  // The chip: a child of a rect that fills the canvas, anchored at its bottom-left corner.
  Ref<RectTransform> chip;
  Ref<Text> label;
  // Canvas units kept free at the bottom (the tool buttons and the menu), at the top (the
  // frame-rate readout) and at the sides.
  float bottomReserve = 0.0f;
  float topReserve = 24.0f;
  float margin = 24.0f;
  // Between the model's box on the screen and the chip.
  float gap = 24.0f;

  void lateUpdate() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  void hide();
};

}  // namespace habitaro
