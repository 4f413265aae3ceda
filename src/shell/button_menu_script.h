#pragma once

#include "platform/game_object.h"

namespace habitaro {

// The bottom menu: one button group for the pages, one for the camera view.
class ButtonMenuScript : public Component {
 public:
  Ref<GameObject> OnArScene;
  Ref<GameObject> OnUIScene;

  // Shows the AR group when `ar` is true and the UI group otherwise, hiding the other one.
  void setArTo(bool ar);
  void ActivateAr() { setArTo(true); }
  void DeactivateAr() { setArTo(false); }

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
