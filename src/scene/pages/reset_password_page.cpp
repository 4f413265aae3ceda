#include "pages/accounts/reset_password_page_script.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {

// The password reset page: one address and the send button. The page has no bottom menu, so it
// carries the shell's Back button of its own.
void buildResetPasswordPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<ResetPasswordPageScript>();
  const glm::vec2 top(0.5f, 1.0f);
  const glm::vec2 fieldSize(900.0f, 140.0f);

  ui.backButton("Click_back", page).onClick.addListener(context.shell, &UIManager::Click_back);
  ui.text("Title", page, "Reset your password", top, glm::vec2(0.0f, -300.0f),
          glm::vec2(900.0f, 120.0f), theme::kTitleSize, theme::kText, TextAlign::UpperLeft);
  ui.text("Hint", page, "We will send a link to choose a new password.", top,
          glm::vec2(0.0f, -420.0f), glm::vec2(900.0f, 100.0f), theme::kBodySize, theme::kMutedText,
          TextAlign::UpperLeft);

  script.userEmail =
      ui.inputField("userEmail", page, "E-mail address", top, glm::vec2(0.0f, -580.0f), fieldSize);
  ui.button("Click_SendLinkButton", page, "Send the link", top, glm::vec2(0.0f, -760.0f), fieldSize,
            ButtonStyle::Primary)
      .onClick.addListener(script, &ResetPasswordPageScript::Click_SendLinkButton);
}

}  // namespace habitaro
