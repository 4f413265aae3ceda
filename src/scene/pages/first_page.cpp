#include "pages/accounts/first_page_ui_script.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {

// The entry page: the app's name and the three ways in.
void buildFirstPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<FirstPageUIScript>();
  script.guestEmail = context.settings.guestEmail;
  script.guestPassword = context.settings.guestPassword;

  ui.text("Title", page, "Habitaro", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -520.0f),
          glm::vec2(960.0f, 140.0f), theme::kDisplaySize, theme::kPrimary, TextAlign::MiddleCenter);
  ui.text("Tagline", page, "Furniture in your room before it is in your room",
          glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -660.0f), glm::vec2(960.0f, 90.0f),
          theme::kBodySize, theme::kMutedText, TextAlign::MiddleCenter);

  const glm::vec2 size(840.0f, 140.0f);
  ui.button("Click_Login", page, "Sign in", glm::vec2(0.5f), glm::vec2(0.0f, -120.0f), size,
            ButtonStyle::Primary)
      .onClick.addListener(script, &FirstPageUIScript::Click_Login);
  ui.button("Click_Register", page, "Create an account", glm::vec2(0.5f), glm::vec2(0.0f, -300.0f),
            size, ButtonStyle::Secondary)
      .onClick.addListener(script, &FirstPageUIScript::Click_Register);
  ui.button("Click_Log_as_a_Guest", page, "Continue as a guest", glm::vec2(0.5f),
            glm::vec2(0.0f, -480.0f), size, theme::kSurface, theme::kText)
      .onClick.addListener(script, &FirstPageUIScript::Click_Log_as_a_Guest);

  // The mark above the name, after the page's widgets so that their order stays as it is.
  ui.appMark("Mark", page, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -300.0f));
}

}  // namespace habitaro
