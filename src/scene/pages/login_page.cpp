/*
 * Lays out the sign-in form at fixed offsets from the page's top and connects it both ways with
 * the LogInPageUIScript it adds. The script receives the two input fields and the error line to
 * work with, and the buttons call its Click_ methods. No credentials are checked here.
 */
#include "pages/accounts/log_in_page_ui_script.h"
#include "pages/accounts/password_show_hide_button.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {
// The sign-in page: e-mail and password, the error line under them, and the ways to registration
// and to the password reset.
void buildLoginPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<LogInPageUIScript>();
  const glm::vec2 top(0.5f, 1.0f);
  const glm::vec2 fieldSize(900.0f, 140.0f);

  ui.backButton("Click_Back", page).onClick.addListener(script, &LogInPageUIScript::Click_Back);
  ui.text("Title", page, "Sign in", top, glm::vec2(0.0f, -300.0f), glm::vec2(900.0f, 120.0f),
          theme::kTitleSize, theme::kText, TextAlign::UpperLeft);

  script.username =
      ui.inputField("username", page, "E-mail address", top, glm::vec2(0.0f, -480.0f), fieldSize);
  // Kept in a local because two parties need it: the script as its password field, and the
  // show/hide button that attaches to it.
  InputField& password = ui.inputField("password", page, "Password", top, glm::vec2(0.0f, -660.0f),
                                       fieldSize, InputField::ContentType::Password);
  script.password = password;
  PasswordShowHideButton::attachTo(password);

  // The script gets the line's GameObject, not its Text, and the line starts inactive. It covers
  // 750 to 850 below the top, between the password field ending at 730 and the button starting at
  // 890.
  GameObject& errorLine =
      ui.text("ErrorMessageText", page, "", top, glm::vec2(0.0f, -800.0f),
              glm::vec2(900.0f, 100.0f), theme::kBodySize * 0.9f, theme::kDanger)
          .gameObject();
  errorLine.setActive(false);
  script.ErrorMessageText = errorLine;

  ui.button("Click_Login", page, "Sign in", top, glm::vec2(0.0f, -960.0f), fieldSize,
            ButtonStyle::Primary)
      .onClick.addListener(script, &LogInPageUIScript::Click_Login);
  ui.button("Click_RegisterNow", page, "No account yet? Register now", top,
            glm::vec2(0.0f, -1140.0f), fieldSize, ButtonStyle::Secondary)
      .onClick.addListener(script, &LogInPageUIScript::Click_RegisterNow);
  ui.button("Click_ResetPassword", page, "Forgot your password?", top, glm::vec2(0.0f, -1300.0f),
            glm::vec2(900.0f, 110.0f), ButtonStyle::Quiet)
      .onClick.addListener(script, &LogInPageUIScript::Click_ResetPassword);
}

}  // namespace habitaro
