/*
 * Checks the form locally, sends it to MyApi and reports the result in the message line or by
 * moving to the sign-in page. Click_Register goes on only when CheckRegistingInputs finds no
 * problem, then turns loading on; WhenRegisterReturns turns it off and separates an unusable
 * reply, a success and a refusal. A success does not sign the user in: it prepares the sign-in
 * page with the new address and opens it.
 */
#include "pages/accounts/register_page_ui_script.h"

#include "backend/my_api.h"
#include "pages/accounts/email_check.h"
#include "pages/accounts/log_in_page_ui_script.h"
#include "pages/accounts/registration_checks.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr const char* kNoReply = "Registration failed! Please try again.";
constexpr const char* kRefusedWithoutMessage =
    "Registration failed, Please try with a diffrent email and/or password.";
constexpr const char* kRegistered =
    "Please check your email box, click on the link to verify your account then login.";

// A field that is not wired up reads as empty, so it fails its rule instead of being dereferenced.
std::string textOf(const Ref<InputField>& field) {
  return field ? field->text() : std::string();
}

}  // namespace

void RegisterPageUIScript::start() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

void RegisterPageUIScript::Click_back() {
  if (uim) uim->BackToPreviousPage(false);
}

bool RegisterPageUIScript::IsValidEmail(const std::string& email) {
  return isValidEmail(email);
}

bool RegisterPageUIScript::CheckRegistingInputs() {
  const std::string name = textOf(usernameField);
  const std::string email = textOf(emailField);
  const std::string phone = textOf(PhoneField);
  const std::string password = textOf(passwordField);
  const std::string confirmation = textOf(ConfirmPasswordField);
  const std::optional<std::string_view> problem =
      firstRegistrationProblem({name, email, phone, password, confirmation});
  if (!problem) return true;
  showMessage(std::string(*problem));
  return false;
}

void RegisterPageUIScript::Click_Register() {
  // The check comes first in the condition, so a problem in the form is shown even when the shell
  // or client is missing.
  if (!CheckRegistingInputs() || !uim || !api) return;
  uim->LoadingOn();
  // All five are strings, so a swap would compile unnoticed: the phone goes last here, although it
  // comes before the password in the checks.
  api->Register(textOf(usernameField), textOf(emailField), textOf(passwordField),
                textOf(ConfirmPasswordField), textOf(PhoneField),
                [page = Ref<RegisterPageUIScript>(this)](const std::string& response) {
                  if (page) page->WhenRegisterReturns(response);
                });
}

void RegisterPageUIScript::WhenRegisterReturns(const std::string& jsonString) {
  // Done before the reply is examined, because every branch below may return early.
  if (uim) uim->LoadingOff();
  const JsonValue registration = JsonValue::parse(jsonString)["data"]["register"];
  const JsonValue success = registration["success"];
  // No success value means the backend gave no verdict, which is kept apart from an explicit
  // refusal.
  if (registration.isNull() || !success.present()) {
    showMessage(kNoReply);
    return;
  }
  // Only a true value counts; anything else present is handled as a refusal below.
  if (success.boolean() == true) {
    if (uim) {
      uim->GreenToastMessage(kRegistered, 6.0f);
      // What an earlier attempt left on the sign-in page belongs to another account.
      if (auto* signIn =
              uim->LoginPageUI ? uim->LoginPageUI->getComponent<LogInPageUIScript>() : nullptr) {
        // The address is read again from the field, so an edit made while the request was running
        // is carried over too.
        signIn->startWithAddress(emailField ? emailField->text() : std::string());
      }
      uim->SetActivePageTo(uim->LoginPageUI.get(), false, true, true);
    }
    return;
  }
  const std::vector<std::string> messages =
      uim ? uim->getErrorMessages(registration["errors"]) : std::vector<std::string>();
  // Only the first backend message fits the line; the general text covers an empty list or a
  // missing shell.
  showMessage(messages.empty() ? std::string(kRefusedWithoutMessage) : messages.front());
}

void RegisterPageUIScript::showMessage(const std::string& message) {
  if (errorMessageField) errorMessageField->text = message;
}

void RegisterPageUIScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  usernameField.remap(remap);
  emailField.remap(remap);
  PhoneField.remap(remap);
  passwordField.remap(remap);
  ConfirmPasswordField.remap(remap);
  errorMessageField.remap(remap);
}

}  // namespace habitaro
