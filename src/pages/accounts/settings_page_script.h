#pragma once

#include "platform/game_object.h"
#include "platform/ref.h"

namespace habitaro {

class MyApi;
class UIManager;

// The settings page: signing out. Only the refresh token is forgotten; the history, the profile
// texts and the lists of other pages stay until they are next rebuilt.
class SettingsPageScript : public Component {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;

  // Finds the shell and the backend client by their tags.
  void awake() override;

  void Click_LogOutButton();

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
