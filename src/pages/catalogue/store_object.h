#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ref.h"

namespace habitaro {

class MyApi;
class UIManager;

// The component of every store item (the directory's and the seller's own list): keeps the Store
// record and its id, and carries the chosen store to the next page.
class StoreObject : public Component {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  std::string id;
  JsonValue StoreProperties;

  // Finds the shell and the backend client by their tags.
  void awake() override;

  // Opens the store page by rooms (with tracking) and shows this store there.
  void Click_Store_Button();
  // Opens the seller's articles page (with tracking) with this store's articles.
  void Click_YourStoreButton();

  // A destroyed item lets go of its record at once (not when the scene frees its memory at the
  // end of the frame), so that the answer it came from can go and leave its parser to the next.
  void onDestroy() override { StoreProperties = {}; }

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
