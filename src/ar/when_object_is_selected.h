#pragma once

#include "platform/component.h"

namespace habitaro {

// Bobbing of the selected model: while enabled it moves its object up and down in a triangle
// wave between the rest height and `maxPostion` above it, both scaled by how much the model has
// been scaled since its first selection, so one cycle takes the same time at any size. The
// height is written every frame, so vertical moves from elsewhere do not stick while it runs;
// horizontal moves do. The model dispatcher adds it, disabled, to every template.
class WhenObjectIsSelected : public Component {
 public:
  float speed = 0.25f;
  float InitialPosition = 0.0f;
  float InitialScale = 1.0f;
  float ScalingScale = 1.0f;
  bool updateInitialPosition = true;
  float maxPostion = 0.1f;
  float currentPosition = 0.0f;
  int direction = 1;

  // The rest height and the reference scale are read at the first enabling only.
  void onEnable() override;
  void update() override;
  // Puts the model back at its rest height and stops. The wave's offset and direction stay, so
  // the next selection continues it above the new rest height.
  void deselect();
  // The model's x scale over the reference scale: what ScalingScale becomes in the next update.
  float scaleRatio() const;

 private:
  void setWorldHeight(float height);

  bool measured_ = false;
};

}  // namespace habitaro
