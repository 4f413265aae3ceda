#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/input_field.h"

namespace habitaro {

class MyApi;
class UIManager;

// The password reset page: asks the backend to send a reset e-mail to the typed address. The page
// stays open whatever the outcome and keeps no state.
class ResetPasswordPageScript : public Component {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<InputField> userEmail;

  void awake() override;

  void Click_SendLinkButton();
  void WhenSendLinkReturn(const std::string& jsonString);
  static bool IsValidEmail(const std::string& email);

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
