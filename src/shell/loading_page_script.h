#pragma once

#include <functional>

#include "platform/game_object.h"
#include "platform/ui/slider.h"

namespace habitaro {

// The loading overlay's progress bar, hidden until a loader reports progress, and its Cancel
// button, shown only while a model download or load is under way (the overlay also covers
// backend requests, which cannot be called off).
class LoadingPageScript : public Component {
 public:
  Ref<Slider> loadingBar;
  Ref<GameObject> cancelButton;
  // Whether a model download or load is under way; set on the scene. Without it the Cancel
  // button never shows.
  std::function<bool()> modelRequestUnderWay;

  void ShowLoading(float value);
  void resetLoadingSlider();

  // The Cancel button follows the model request from the frame the overlay comes on.
  void onEnable() override { showCancelWhileModelRequestUnderWay(); }
  void update() override { showCancelWhileModelRequestUnderWay(); }

  void remapRefs(const EntityRemap& remap) override {
    loadingBar.remap(remap);
    cancelButton.remap(remap);
  }

 private:
  void showCancelWhileModelRequestUnderWay();
};

}  // namespace habitaro
