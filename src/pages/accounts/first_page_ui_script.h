#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/ref.h"

namespace habitaro {

class MyApi;
class UIManager;

// The entry page. When the scene starts it restores the session the previous launch left (a
// stored refresh token and a saved profile) and moves on to the main feed; otherwise it offers
// sign-in, registration and guest mode.
class FirstPageUIScript : public Component {
 public:
  // The guest account; set on the scene (defaults in AppSettings). It must exist on the backend.
  std::string guestEmail;
  std::string guestPassword;
  Ref<UIManager> uim;
  Ref<MyApi> api;

  void start() override;

  void Click_Login();
  void Click_Register();
  void Click_Log_as_a_Guest();

  // The session refresh at start succeeded.
  void WhenAlreadyLogedIn();
  void WhenGuestLoginReturns(const std::string& jsonString);

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
