#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/input_field.h"

namespace habitaro {

class MyApi;
class UIManager;

// The sign-in page: e-mail address and password as typed, sent without checks of their own. A
// refusal shows the backend's first error message in the error line, which stays until the next
// attempt hides it.
class LogInPageUIScript : public Component {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<InputField> username;
  Ref<InputField> password;
  Ref<GameObject> ErrorMessageText;

  void start() override;

  void Click_Back();
  void Click_Login();
  void Click_RegisterNow();
  void Click_ResetPassword();
  void WhenLoginReturns(const std::string& jsonString);

  // The page as a newly registered user meets it: their address in the e-mail field, an empty
  // password field and no error line from an earlier attempt.
  void startWithAddress(const std::string& email);

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
