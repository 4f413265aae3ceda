#include "pages/accounts/profile_page_script.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {

// The profile page: who is signed in, the seller's stores and the settings.
void buildProfilePage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<ProfilePageScript>();
  const glm::vec2 top(0.5f, 1.0f);
  const glm::vec2 buttonSize(900.0f, 140.0f);

  ui.text("Title", page, "Profile", top, glm::vec2(0.0f, -160.0f), glm::vec2(900.0f, 120.0f),
          theme::kTitleSize, theme::kText, TextAlign::UpperLeft);

  const auto line = [&](const char* name, float y, float size, Color color) -> Text& {
    Text& text =
        ui.box(name, page, top, glm::vec2(0.0f, y), glm::vec2(900.0f, 90.0f)).addComponent<Text>();
    text.fontSize = size;
    text.color = color;
    text.alignment = TextAlign::MiddleLeft;
    return text;
  };
  script.fullNameText = line("fullNameText", -340.0f, theme::kBodySize * 1.2f, theme::kText);
  script.emailText = line("emailText", -440.0f, theme::kBodySize, theme::kMutedText);

  ui.button("Click_YourStores_Button", page, "Your stores", top, glm::vec2(0.0f, -640.0f),
            buttonSize, ButtonStyle::Primary)
      .onClick.addListener(script, &ProfilePageScript::Click_YourStores_Button);
  ui.button("Click_SettingeButton", page, "Settings", top, glm::vec2(0.0f, -820.0f), buttonSize,
            theme::kSurface, theme::kText)
      .onClick.addListener(script, &ProfilePageScript::Click_SettingeButton);
}

}  // namespace habitaro
