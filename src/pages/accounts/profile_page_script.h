#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/text.h"
#include "shell/profile_data_view.h"

namespace habitaro {

class MyApi;
class UIManager;

// The profile page: the signed-in user's full name and e-mail address, the way to the seller's
// own stores (refused on the guest account) and to the settings page.
class ProfilePageScript : public Component, public ProfileDataView {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<Text> fullNameText;
  Ref<Text> emailText;

  // Finds the shell and the backend client by their tags.
  void awake() override;

  // Fills the two texts from MyApi::profileUser.
  void renderProfileData() override;
  void Click_YourStores_Button();
  void WhenGotYourStoresResults(const std::string& jsonString);
  void Click_SettingeButton();

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
