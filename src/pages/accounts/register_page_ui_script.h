#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace habitaro {

class MyApi;
class UIManager;

// The registration page: checks the inputs one rule after the other, registers, and sends the
// user to the sign-in page to sign in once the account is confirmed through the e-mail the
// backend sends. The message line keeps the last problem shown until another replaces it.
class RegisterPageUIScript : public Component {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<InputField> usernameField;  // the full name
  Ref<InputField> emailField;
  Ref<InputField> PhoneField;
  Ref<InputField> passwordField;
  Ref<InputField> ConfirmPasswordField;
  Ref<Text> errorMessageField;

  void start() override;

  void Click_back();
  void Click_Register();
  void WhenRegisterReturns(const std::string& jsonString);
  // Writes the first failed rule into the message line; true when every rule holds.
  bool CheckRegistingInputs();
  static bool IsValidEmail(const std::string& email);

  void remapRefs(const EntityRemap& remap) override;

 private:
  void showMessage(const std::string& message);
};

}  // namespace habitaro
