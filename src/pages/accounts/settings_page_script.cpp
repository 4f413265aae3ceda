/*
 * Signs the user out on a tap: the backend client drops the session first, then the shell opens
 * its first page and confirms with a toast. Without the shell or the client the tap does nothing.
 */
#include "pages/accounts/settings_page_script.h"

#include "backend/my_api.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {

void SettingsPageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

void SettingsPageScript::Click_LogOutButton() {
  if (!uim || !api) return;
  api->LogOut();
  uim->SetActivePageTo(uim->FirstPageUI.get(), true, true, true);
  uim->GreenToastMessage("Loged out successfully.", 3.0f);
}

void SettingsPageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
}

}  // namespace habitaro
