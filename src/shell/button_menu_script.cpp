#include "shell/button_menu_script.h"

#include "platform/ui/even_row.h"

namespace habitaro {

void ButtonMenuScript::setArTo(bool ar) {
  if (OnArScene) OnArScene->setActive(ar);
  if (OnUIScene) OnUIScene->setActive(!ar);
  // A row that closes up around the hidden group does so now, not at the end of the frame: a
  // button pressed next must be where it is seen.
  if (auto* row = gameObject().getComponent<EvenRow>()) row->layout();
}

void ButtonMenuScript::remapRefs(const EntityRemap& remap) {
  OnArScene.remap(remap);
  OnUIScene.remap(remap);
}

}  // namespace habitaro
