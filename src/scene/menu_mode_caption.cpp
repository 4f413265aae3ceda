/*
 * Chooses the button's caption and icon by the AR group's own active flag; an unset group gives
 * the UI pair.
 */
#include "scene/menu_mode_caption.h"

namespace habitaro {

void MenuModeCaption::layout() {
  const bool ar = arGroup && arGroup->activeSelf();
  const std::string& wantedCaption = ar ? arCaption : uiCaption;
  const std::string& wantedIcon = ar ? arIcon : uiIcon;
  // Assigns only on a difference, so an unchanged mode leaves the text untouched.
  if (caption && caption->text != wantedCaption) caption->text = wantedCaption;
  if (icon && icon->text != wantedIcon) icon->text = wantedIcon;
}

void MenuModeCaption::remapRefs(const EntityRemap& remap) {
  arGroup.remap(remap);
  caption.remap(remap);
  icon.remap(remap);
}

}  // namespace habitaro
