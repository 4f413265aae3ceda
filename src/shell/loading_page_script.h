#pragma once

#include "platform/game_object.h"
#include "platform/ui/slider.h"

namespace habitaro {

// The loading overlay's progress bar: hidden until a loader reports progress.
class LoadingPageScript : public Component {
 public:
  Ref<Slider> loadingBar;

  void ShowLoading(float value);
  void resetLoadingSlider();

  void remapRefs(const EntityRemap& remap) override { loadingBar.remap(remap); }
};

}  // namespace habitaro
