#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ref.h"

namespace habitaro {

class MyApi;
class UIManager;

// The component of every article item (the main feed's and a store's room list): keeps the
// Article record the item shows and opens the article page with it when tapped.
class ArticleObject : public Component {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  std::string id;
  JsonValue ArticleProperties;

  // Finds the shell and the backend client by their tags.
  void awake() override;

  // Makes this item the room list's active article, opens the article page with tracking and
  // shows the record there.
  void Click_Article_Button();

  // A destroyed item lets go of its record at once (not when the scene frees its memory at the
  // end of the frame), so that the answer it came from can go and leave its parser to the next.
  void onDestroy() override { ArticleProperties = {}; }

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
