#include "pages/accounts/sign_in_flow.h"

#include <algorithm>
#include <optional>

#include "backend/my_api.h"
#include "platform/scene.h"
#include "shell/home_pages.h"
#include "shell/ui_manager.h"

namespace habitaro {

namespace {

// A token goes into a header line of every later request: a control character has no place in
// it and could end the line.
bool isUsableToken(const std::optional<std::string>& token) {
  return token && !token->empty() && std::none_of(token->begin(), token->end(), [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte < 0x20 || byte == 0x7F;
         });
}

// The profile record as the pages read it: "pk" an integer, "email" a text, "fullName" a text
// when given.
bool isUsableProfile(const JsonValue& user) {
  return user.isObject() && user["pk"].integer() && user["email"].text() &&
         (user["fullName"].isNull() || user["fullName"].text());
}

// Why the reply cannot be read as a sign-in result; empty when it can.
std::string unreadableBecause(const JsonValue& tokenAuth) {
  if (tokenAuth.isNull()) return {};  // a refusal
  if (!tokenAuth.isObject()) return "\"tokenAuth\" is not an object";
  const JsonValue success = tokenAuth["success"];
  if (!success.isNull() && !success.boolean()) return "\"success\" is not a boolean";
  if (success.boolean() != true) return {};  // a refusal
  if (!isUsableToken(tokenAuth["token"].text()) ||
      !isUsableToken(tokenAuth["refreshToken"].text())) {
    return "it says success without two usable tokens";
  }
  if (!isUsableProfile(tokenAuth["user"])) return "it says success without a usable user record";
  return {};
}

}  // namespace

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
  if (const std::string why = unreadableBecause(tokenAuth); !why.empty()) {
    // A broken answer is told like no answer: a refusal would leave the sign-in page silent.
    log.warning("The sign-in reply cannot be read (" + why + "); nothing stored");
    uim.ToastMessage("Connection error", 2.0f);
    return {SignInOutcome::NoData, JsonValue()};
  }
  if (tokenAuth["success"].boolean() != true) return {SignInOutcome::Refused, tokenAuth};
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
