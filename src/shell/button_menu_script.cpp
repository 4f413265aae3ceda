#include "shell/button_menu_script.h"

namespace habitaro {

void ButtonMenuScript::setArTo(bool ar) {
  if (OnArScene) OnArScene->setActive(ar);
  if (OnUIScene) OnUIScene->setActive(!ar);
}

void ButtonMenuScript::remapRefs(const EntityRemap& remap) {
  OnArScene.remap(remap);
  OnUIScene.remap(remap);
}

}  // namespace habitaro
