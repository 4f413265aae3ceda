// The session half of MyApi: tokens and the signed-in profile in the preferences, and the token
// refresh at start.

#include "backend/my_api.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "shell/profile_data_view.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr std::string_view kNone = "none";

}  // namespace

void MyApi::updateTokensLocally(const std::string& token, const std::string& refreshToken) {
  // Registered first, so that no later line can carry them by accident.
  scene().log().addSecret(token);
  scene().log().addSecret(refreshToken);
  Preferences& preferences = scene().preferences();
  bool saved = preferences.setString("token", token);
  saved = preferences.setString("refreshToken", refreshToken) && saved;
  tellIfNotSaved(saved);
  scene().log().info("token iiiiiis: ");
  MyReference.token = token;
  currentToken_ = token;
}

void MyApi::UpdateProfileUserLoacally(const JsonValue& user) {
  const std::string text = user.jsonText();
  scene().log().info(text);
  tellIfNotSaved(scene().preferences().setString("profileUser", text));
  LoadSavedProfileUser();
}

void MyApi::tellIfNotSaved(bool saved) {
  // Once a run: the cause (a read-only or full data folder) stays, and so would the toast.
  if (saved || toldSessionNotSaved_) return;
  toldSessionNotSaved_ = true;
  if (UIManager* shell = uim.get()) shell->ToastMessage(kSessionNotSavedToast, 5.0f);
}

bool MyApi::LoadSavedProfileUser() {
  const std::string text = scene().preferences().getString("profileUser", kNone);
  if (text == kNone) return false;
  std::string error;
  profileUser = JsonValue::parse(text, &error);
  if (!profileUser.present())
    scene().log().warning("The saved profile does not read as JSON: " + error);
  // The profile page shows the profile each time it is loaded.
  if (UIManager* shell = uim.get(); shell && shell->ProfilePageUI) {
    if (auto* profilePage = shell->ProfilePageUI->getComponent<ProfileDataView>())
      profilePage->renderProfileData();
  }
  return true;
}

bool MyApi::IsLogedIn() {
  return scene().preferences().getString("refreshToken", kNone) != kNone;
}

void MyApi::LogOut() {
  // Nothing of the signed-out account stays behind: its access token would otherwise go out with
  // the next account's sign-in, and its profile would stay readable on the device.
  Preferences& preferences = scene().preferences();
  bool saved = true;
  for (const char* key : {"refreshToken", "token", "profileUser"})
    saved = preferences.setString(key, kNone) && saved;
  tellIfNotSaved(saved);
  MyReference.token.clear();
  currentToken_.clear();
  profileUser = JsonValue();
}

void MyApi::updateToken(std::function<void()> callback) {
  refreshWith(scene().preferences().getString("refreshToken", kNone), std::move(callback), true);
}

void MyApi::updateToken(const std::string& refreshToken_) {
  refreshWith(refreshToken_, nullptr, false);
}

void MyApi::refreshWith(const std::string& refreshToken, std::function<void()> onSuccess,
                        bool withUserFeedback) {
  scene().log().addSecret(refreshToken);
  GraphQlOperation* operation = prepare("updateToken", OperationType::Mutation,
                                        ArgumentRecord{{"refreshToken", refreshToken}});
  if (!operation) return;
  post(OperationType::Mutation, operation->text(),
       [this, onSuccess = std::move(onSuccess), withUserFeedback](const std::string& response) {
         const JsonValue tokens = JsonValue::parse(response)["data"]["refreshToken"];
         const std::optional<std::string> token = tokens["token"].text();
         const std::optional<std::string> newRefreshToken = tokens["refreshToken"].text();
         if (token && newRefreshToken) {
           updateTokensLocally(*token, *newRefreshToken);
           if (onSuccess) onSuccess();
           return;
         }
         const std::string reason = response.empty()
                                        ? "no response"
                                        : (tokens.isNull() ? "no data.refreshToken in the response"
                                                           : "the response holds no token pair");
         if (!withUserFeedback) {
           scene().log().error("Refreshing the access token failed: " + reason);
           return;
         }
         scene().log().warning("Refreshing the access token failed: " + reason);
         if (UIManager* shell = uim.get()) {
           shell->SetActivePageTo(shell->LoginPageUI.get(), true, true, true);
           shell->LoadingOff();
           shell->ToastMessage("Please check yout internet connection and login!", 2.0f);
         }
       });
}

}  // namespace habitaro
