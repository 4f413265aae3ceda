/*
 * Builds the registration form from the top down with one running offset, `y`, and stores each
 * input in the RegisterPageUIScript that handles the taps. The message line and the button take
 * their places from what is left in `y`, so they move along when a field is added or removed.
 */
#include "pages/accounts/password_show_hide_button.h"
#include "pages/accounts/register_page_ui_script.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {
// The registration page: name, e-mail, phone, password twice, the message line and the button.
void buildRegisterPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<RegisterPageUIScript>();
  const glm::vec2 top(0.5f, 1.0f);
  const glm::vec2 fieldSize(900.0f, 130.0f);
  constexpr float kStep = 160.0f;
  float y = -440.0f;

  ui.backButton("Click_back", page).onClick.addListener(script, &RegisterPageUIScript::Click_back);
  ui.text("Title", page, "Create an account", top, glm::vec2(0.0f, -280.0f),
          glm::vec2(900.0f, 120.0f), theme::kTitleSize, theme::kText, TextAlign::UpperLeft);

  // Captures `y` by reference and moves it one step down per call, so the order of the calls is
  // the order on screen: -440, -600, -760, -920 and -1080.
  const auto field = [&](const char* name, const char* placeholder,
                         InputField::ContentType type = InputField::ContentType::Standard) {
    InputField& input =
        ui.inputField(name, page, placeholder, top, glm::vec2(0.0f, y), fieldSize, type);
    y -= kStep;
    return Ref<InputField>(input);
  };
  script.usernameField = field("usernameField", "Full name");
  script.emailField = field("emailField", "E-mail address");
  script.PhoneField = field("PhoneField", "Phone number");
  script.passwordField = field("passwordField", "Password", InputField::ContentType::Password);
  script.ConfirmPasswordField =
      field("ConfirmPasswordField", "Password again", InputField::ContentType::Password);
  // Comes after the assignments above, because it dereferences the script's two password
  // references.
  PasswordShowHideButton::attachTo(*script.passwordField);
  PasswordShowHideButton::attachTo(*script.ConfirmPasswordField);

  // `y` is now -1240, one step past the last field, which puts the message at -1220 and the button
  // at -1360.
  script.errorMessageField =
      ui.text("errorMessageField", page, "", top, glm::vec2(0.0f, y + 20.0f),
              glm::vec2(900.0f, 100.0f), theme::kBodySize * 0.9f, theme::kDanger);

  ui.button("Click_Register", page, "Register", top, glm::vec2(0.0f, y - 120.0f), fieldSize,
            ButtonStyle::Primary)
      .onClick.addListener(script, &RegisterPageUIScript::Click_Register);
}

}  // namespace habitaro
