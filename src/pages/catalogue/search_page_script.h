#pragma once

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/input_field.h"

namespace habitaro {

class MyApi;
class UIManager;

// The search page of the stores directory, opened over the directory by the shell. Go closes it
// and asks the directory for the stores matching the typed text; Cancel only closes it.
class SearchPageScript : public Component {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<InputField> SearchingBarText;

  // Finds the shell and the backend client by their tags.
  void awake() override;

  // Sends the text as typed, blanks included; an empty text queries nothing.
  void Click_Go();
  void Click_Cancel();

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
