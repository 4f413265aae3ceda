#pragma once

#include "content/my_ar_api.h"
#include "platform/component.h"
#include "platform/game_object.h"

namespace habitaro {

// On the camera view's overlay: while no AR placement takes the models that MyArApi builds, a
// notice says so each time the overlay shows, so that an empty camera view is not mistaken for a
// fault. It hides itself once a placement is wired.
class ArPlacementNotice : public Component {
 public:
  Ref<MyArApi> models;
  Ref<GameObject> message;

  void onEnable() override;
  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
