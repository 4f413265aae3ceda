/*
 * Drives the show/hide button of the registration page's password field through two presses. The
 * first turns the field to plain text and the second masks it again, and after each one the test
 * compares the field's content type, the text on screen and the button's image and colour.
 */
#include "pages/accounts/password_show_hide_button.h"

#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "support/app_fixture.h"

namespace habitaro {
namespace {

class PasswordShowHideButtonTest : public testing::AppFixture {};

TEST_F(PasswordShowHideButtonTest, EachPressSwitchesBetweenPlainAndMaskedText) {
  launch();
  tap("FirstPageUI/Click_Register");
  auto& field = *object("RegisterPageUI/passwordField").getComponent<InputField>();
  GameObject& button = object("RegisterPageUI/passwordField/ShowUserPassword");
  auto& toggle = *button.getComponent<PasswordShowHideButton>();
  auto& image = *button.getComponent<Image>();
  field.setText("Abc 12");
  // Six three-byte characters, one for each character of "Abc 12", the blank included.
  ASSERT_EQ(field.textComponent->text,
            "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
            "\xE2\x80\xA2\xE2\x80\xA2");
  ASSERT_EQ(image.sprite, toggle.showImg);

  tap("RegisterPageUI/passwordField/ShowUserPassword");
  EXPECT_EQ(field.contentType, InputField::ContentType::Standard);
  EXPECT_EQ(field.textComponent->text, "Abc 12");
  EXPECT_EQ(image.sprite, toggle.hideImage);
  EXPECT_EQ(image.color, (Color{1.0f, 0.0f, 0.0f, 1.0f}));
  // The confirmation field has a button of its own and stays masked.
  EXPECT_EQ(object("RegisterPageUI/ConfirmPasswordField").getComponent<InputField>()->contentType,
            InputField::ContentType::Password);

  tap("RegisterPageUI/passwordField/ShowUserPassword");
  EXPECT_EQ(field.contentType, InputField::ContentType::Password);
  EXPECT_EQ(field.textComponent->text.find("Abc"), std::string::npos);
  EXPECT_EQ(image.sprite, toggle.showImg);
  EXPECT_EQ(image.color, (Color{1.0f, 1.0f, 1.0f, 1.0f}));
  // Masking changes only what textComponent displays: the field's own text is still what was
  // typed.
  EXPECT_EQ(field.text(), "Abc 12");
}

}  // namespace
}  // namespace habitaro
