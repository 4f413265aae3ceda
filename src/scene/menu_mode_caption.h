#pragma once

#include <string>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/text.h"

namespace habitaro {

// The bottom menu's one button that both modes show but that means another thing in each: into
// the room view from the pages, back to the articles from the camera view. Its caption and icon
// follow the menu's AR group.
class MenuModeCaption : public Component {
 public:
  Ref<GameObject> arGroup;
  Ref<Text> caption;
  Ref<Text> icon;
  std::string uiCaption, arCaption, uiIcon, arIcon;

  void onEnable() override { layout(); }
  void layout() override;
  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
