/*
 * Checks a typed address, asks the backend to mail a reset link, and reports the outcome in a
 * toast. A tap switches the loading overlay on only once the address has passed the check, and the
 * reply handler switches it off again. The request is asynchronous, so the reply comes back
 * through a callback that first tests whether the page still exists.
 */
#include "pages/accounts/reset_password_page_script.h"

#include "backend/my_api.h"
#include "pages/accounts/email_check.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {

void ResetPasswordPageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

bool ResetPasswordPageScript::IsValidEmail(const std::string& email) {
  return isValidEmail(email);
}

void ResetPasswordPageScript::Click_SendLinkButton() {
  if (!uim || !api) return;
  const std::string email = userEmail ? userEmail->text() : std::string();
  if (!IsValidEmail(email)) {
    uim->ToastMessage("Please provide a valid email.", 3.0f);
    return;
  }
  uim->LoadingOn();
  api->ResetPasswordQuery(email,
                          [page = Ref<ResetPasswordPageScript>(this)](const std::string& response) {
                            if (page) page->WhenSendLinkReturn(response);
                          });
}

void ResetPasswordPageScript::WhenSendLinkReturn(const std::string& jsonString) {
  if (!uim) return;
  uim->LoadingOff();
  const std::optional<bool> success =
      JsonValue::parse(jsonString)["data"]["sendPasswordResetEmail"]["success"].boolean();
  // An empty optional is not equal to true, so an unreadable reply, a missing member or a
  // "success" that is no boolean ends in the error toast, just like false.
  if (success == true) {
    uim->GreenToastMessage("The email has been sent, check your email box.", 5.0f);
  } else {
    uim->ToastMessage("An error accured, please verify your email and try again", 5.0f);
  }
}

void ResetPasswordPageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  userEmail.remap(remap);
}

}  // namespace habitaro
