#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {

// The plane-scanning hint's picture: a phone sweeping to and fro over a dotted floor, the dots
// lighting up as it passes over them, as the floor is found. Frame time drives it, and it starts
// again from the middle each time the hint shows.
class ScanningHintSweep : public Component {
 public:
  Ref<RectTransform> phone;
  std::vector<Ref<Graphic>> dots;
  float amplitude = 200.0f;    // canvas units either side of the middle
  float periodSeconds = 2.4f;  // one sweep there and back
  float dotAlphaResting = 0.35f;
  float dotAlphaLit = 1.0f;
  float lightRadius = 70.0f;  // canvas units: how far from the phone a dot still glows

  void onEnable() override;
  void update() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  void pose();
  float elapsed_ = 0.0f;
};

}  // namespace habitaro
