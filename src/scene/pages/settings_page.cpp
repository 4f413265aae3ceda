/*
 * Puts the settings page together in code: a title bar, a muted heading and one row in the danger
 * colour. The SettingsPageScript is added before the row because the row's tap is bound to its
 * Click_LogOutButton.
 */
#include "pages/accounts/settings_page_script.h"
#include "scene/icons.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {

// The settings page: signing out.
void buildSettingsPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<SettingsPageScript>();
  ui.titleBar(page, "Settings", 48.0f);
  ui.text("AccountHeading", page, "Account", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -290.0f),
          glm::vec2(1000.0f, 70.0f), theme::kCaptionSize, theme::kMutedText);
  ui.listRow("Click_LogOutButton", page, icons::kExitToApp, "Sign out", glm::vec2(0.5f, 1.0f),
             glm::vec2(0.0f, -400.0f), glm::vec2(1000.0f, theme::kRowHeight), theme::kDanger)
      .onClick.addListener(script, &SettingsPageScript::Click_LogOutButton);
}

}  // namespace habitaro
