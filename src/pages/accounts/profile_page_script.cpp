/*
 * Shows the signed-in user's name and e-mail from the backend client's stored profile, and leads
 * on to the stores and settings pages. awake has to run first, as it finds the shell and the
 * client that the other methods work through. Opening the stores switches the page at once and
 * requests the list afterwards; the reply comes back here and is handed to the stores page to
 * render.
 */
#include "pages/accounts/profile_page_script.h"

#include "backend/my_api.h"
#include "pages/accounts/first_page_ui_script.h"
#include "pages/seller/your_stores_page.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr const char* kGuestRefused =
    "You cannot access this feature on Guest Mode. Please register and log in with a valid email "
    "to use it.";
constexpr const char* kStoresFailed = "An error accured, please try again!";

}  // namespace

void ProfilePageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

void ProfilePageScript::renderProfileData() {
  if (!api) return;
  const JsonValue& profile = api->profileUser;
  scene().log().info("profile user: " + profile.jsonText());
  // A missing value becomes empty text, so nothing from an earlier profile stays on the page.
  if (fullNameText) fullNameText->text = profile["fullName"].text().value_or("");
  if (emailText) emailText->text = profile["email"].text().value_or("");
}

void ProfilePageScript::Click_YourStores_Button() {
  if (!uim || !api) return;
  // The guest account is the one whose e-mail is the entry page's guest setting, to the letter.
  const std::optional<std::string> email = api->profileUser["email"].text();
  const auto* entry =
      uim->FirstPageUI ? uim->FirstPageUI->getComponent<FirstPageUIScript>() : nullptr;
  if (email && entry && *email == entry->guestEmail) {
    uim->ToastMessage(kGuestRefused, 5.0f);
    return;
  }
  uim->LoadingOn();
  uim->SetActivePageTo(uim->YourStoresUI.get(), true, true, true);
  // The callback tests a Ref instead of using a bare this, because the reply may come after the
  // page is gone.
  api->GetMyStores([page = Ref<ProfilePageScript>(this)](const std::string& response) {
    if (page) page->WhenGotYourStoresResults(response);
  });
}

void ProfilePageScript::WhenGotYourStoresResults(const std::string& jsonString) {
  std::string error;
  const JsonValue storeSet = parseAnswer(api.get(), jsonString, &error)["data"]["me"]["storeSet"];
  bool shown = false;
  if (storeSet.isArray()) {
    scene().log().info("My stores set: " + storeSet.jsonText());
    auto* stores =
        uim && uim->YourStoresUI ? uim->YourStoresUI->getComponent<YourStoresPage>() : nullptr;
    // An empty array still gets here; shown stays false when the stores page is missing or
    // renderYourStores reports failure.
    shown = stores && stores->renderYourStores(storeSet);
  } else {
    scene().log().warning("The stores reply holds no data.me.storeSet" +
                          (error.empty() ? std::string() : ": " + error));
  }
  if (!uim) return;
  if (!shown) uim->ToastMessage(kStoresFailed, 3.0f);
  // Ends the loading state begun in Click_YourStores_Button, after success and failure alike.
  uim->LoadingOff();
}

void ProfilePageScript::Click_SettingeButton() {
  if (uim) uim->SetActivePageTo(uim->SettingsPageUI.get(), true, true, true);
}

void ProfilePageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  fullNameText.remap(remap);
  emailText.remap(remap);
}

}  // namespace habitaro
