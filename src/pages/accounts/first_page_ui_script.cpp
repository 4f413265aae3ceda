/*
 * Resumes a stored session when the scene starts, or signs in with the guest account on request.
 * Both paths turn loading on, give MyApi a callback and continue in a When method: the refresh
 * goes straight to openFeedAsHome, while the guest reply is sorted by readSignInReply and, if
 * accepted, handed to completeSignIn. The handlers rely on the references start() finds and do
 * nothing while one they need is missing.
 */
#include "pages/accounts/first_page_ui_script.h"

#include "backend/my_api.h"
#include "pages/accounts/sign_in_flow.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr const char* kGuestWelcome =
    "Welcome to Habitaro! You're currently on Guest Mode. To access all Habitaro features, please "
    "login with a valid email.";
constexpr const char* kGuestRefused =
    "An error accured, please try again later, or login with a valid email.";

}  // namespace

void FirstPageUIScript::start() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
  if (!uim || !api) return;
  if (!api->IsLogedIn()) return;
  // Failing either test ends start() before loading is turned on, so the entry page stays usable.
  if (!api->LoadSavedProfileUser()) return;
  uim->LoadingOn();
  // The callback may outlive the page, so it holds a Ref and tests it instead of capturing a bare
  // pointer.
  api->updateToken([page = Ref<FirstPageUIScript>(this)] {
    if (page) page->WhenAlreadyLogedIn();
  });
}

void FirstPageUIScript::Click_Login() {
  if (uim) uim->SetActivePageTo(uim->LoginPageUI.get());
}

void FirstPageUIScript::Click_Register() {
  if (uim) uim->SetActivePageTo(uim->RegisterPageUI.get());
}

void FirstPageUIScript::Click_Log_as_a_Guest() {
  if (!uim || !api) return;
  uim->LoadingOn();
  api->Login(guestEmail, guestPassword,
             [page = Ref<FirstPageUIScript>(this)](const std::string& response) {
               if (page) page->WhenGuestLoginReturns(response);
             });
}

void FirstPageUIScript::WhenAlreadyLogedIn() {
  if (!uim) return;
  uim->LoadingOff();
  openFeedAsHome(*uim);
}

void FirstPageUIScript::WhenGuestLoginReturns(const std::string& jsonString) {
  if (!uim || !api) return;
  const SignInReply reply = readSignInReply(*uim, jsonString);
  switch (reply.outcome) {
    case SignInOutcome::NoData:
      return;
    case SignInOutcome::Refused:
      uim->ToastMessage(kGuestRefused, 5.0f);
      return;
    case SignInOutcome::SignedIn:
      completeSignIn(*uim, *api, reply.tokenAuth);
      uim->GreenToastMessage(kGuestWelcome, 4.0f);
      return;
  }
}

void FirstPageUIScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
}

}  // namespace habitaro
