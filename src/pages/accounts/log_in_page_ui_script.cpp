/*
 * Sends the typed address and password to MyApi and turns the reply into either a signed-in
 * session or an error line. Click_Login turns loading on and hides the old error before the
 * request; WhenLoginReturns then lets readSignInReply choose the outcome and passes an accepted
 * reply to completeSignIn. The registration page also enters here, through startWithAddress.
 */
#include "pages/accounts/log_in_page_ui_script.h"

#include "backend/my_api.h"
#include "pages/accounts/sign_in_flow.h"
#include "platform/scene.h"
#include "platform/ui/text.h"
#include "shell/ui_manager.h"

namespace habitaro {

void LogInPageUIScript::start() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

void LogInPageUIScript::Click_Back() {
  if (uim) uim->BackToPreviousPage(false);
}

void LogInPageUIScript::Click_Login() {
  if (!uim || !api) return;
  uim->LoadingOn();
  if (ErrorMessageText) ErrorMessageText->setActive(false);
  // A field that is not wired up is sent as an empty string, so the backend still answers and the
  // reply path stays the same.
  api->Login(username ? username->text() : std::string(),
             password ? password->text() : std::string(),
             [page = Ref<LogInPageUIScript>(this)](const std::string& response) {
               if (page) page->WhenLoginReturns(response);
             });
}

void LogInPageUIScript::Click_RegisterNow() {
  if (uim) uim->SetActivePageTo(uim->RegisterPageUI.get());
}

void LogInPageUIScript::Click_ResetPassword() {
  if (uim) uim->SetActivePageTo(uim->ResetPasswordPageUI.get());
}

void LogInPageUIScript::WhenLoginReturns(const std::string& jsonString) {
  if (!uim || !api) return;
  const SignInReply reply = readSignInReply(*uim, jsonString);
  switch (reply.outcome) {
    case SignInOutcome::NoData:
      return;
    case SignInOutcome::Refused: {
      // A refusal without a message we read leaves the line hidden.
      const std::vector<std::string> messages = uim->getErrorMessages(reply.tokenAuth["errors"]);
      if (messages.empty() || !ErrorMessageText) return;
      if (auto* line = ErrorMessageText->getComponentInChildren<Text>(true)) {
        // The text is replaced while the line is still hidden by Click_Login, so an earlier
        // message is never the one revealed.
        line->text = messages.front();
      }
      ErrorMessageText->setActive(true);
      return;
    }
    case SignInOutcome::SignedIn:
      completeSignIn(*uim, *api, reply.tokenAuth);
      uim->GreenToastMessage("Welcome to Habitaro!", 3.0f);
      return;
  }
}

// Each reference is tested by itself, so a page lacking one of these parts still has the others
// reset.
void LogInPageUIScript::startWithAddress(const std::string& email) {
  if (username) username->setText(email);
  if (password) password->setText(std::string());
  if (ErrorMessageText) ErrorMessageText->setActive(false);
}

void LogInPageUIScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  username.remap(remap);
  password.remap(remap);
  ErrorMessageText.remap(remap);
}

}  // namespace habitaro
