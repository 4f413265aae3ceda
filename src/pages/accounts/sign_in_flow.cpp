#include "pages/accounts/sign_in_flow.h"

#include "backend/my_api.h"
#include "platform/scene.h"
#include "shell/home_pages.h"
#include "shell/ui_manager.h"

namespace habitaro {

SignInReply readSignInReply(UIManager& uim, const std::string& jsonString) {
  uim.LoadingOff();
  const JsonValue data = JsonValue::parse(jsonString)["data"];
  Log& log = uim.scene().log();
  log.info(std::string("user:") + (data.isNull() ? "True" : "False"));
  if (data.isNull()) {
    uim.ToastMessage("Connection error", 2.0f);
    return {SignInOutcome::NoData, JsonValue()};
  }
  const JsonValue tokenAuth = data["tokenAuth"];
  if (tokenAuth["success"].boolean() != true) return {SignInOutcome::Refused, tokenAuth};
  if (!tokenAuth["token"].text() || !tokenAuth["refreshToken"].text() ||
      !tokenAuth["user"].isObject()) {
    log.warning("The sign-in reply says success but holds no complete session; nothing stored");
    return {SignInOutcome::Refused, tokenAuth};
  }
  return {SignInOutcome::SignedIn, tokenAuth};
}

void completeSignIn(UIManager& uim, MyApi& api, const JsonValue& tokenAuth) {
  api.updateTokensLocally(tokenAuth["token"].text().value_or(""),
                          tokenAuth["refreshToken"].text().value_or(""));
  api.UpdateProfileUserLoacally(tokenAuth["user"]);
  openFeedAsHome(uim);
}

void openFeedAsHome(UIManager& uim) {
  uim.ClearPagesTracks();
  uim.SetActivePageTo(uim.MainArticlesPageUI.get(), false, true, true);
  if (GameObject* feedPage = uim.MainArticlesPageUI.get()) {
    if (auto* feed = feedPage->getComponent<FeedHomePage>()) feed->getMainArticles();
  }
}

}  // namespace habitaro
