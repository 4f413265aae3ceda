#include "pages/accounts/settings_page_script.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {

// The settings page: signing out.
void buildSettingsPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<SettingsPageScript>();
  const glm::vec2 top(0.5f, 1.0f);

  ui.text("Title", page, "Settings", top, glm::vec2(0.0f, -160.0f), glm::vec2(900.0f, 120.0f),
          theme::kTitleSize, theme::kText, TextAlign::UpperLeft);

  ui.button("Click_LogOutButton", page, "Sign out", top, glm::vec2(0.0f, -400.0f),
            glm::vec2(900.0f, theme::kControlHeight), theme::kSurface, theme::kDanger)
      .onClick.addListener(script, &SettingsPageScript::Click_LogOutButton);
}

}  // namespace habitaro
