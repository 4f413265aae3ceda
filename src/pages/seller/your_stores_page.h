#pragma once

#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ref.h"

namespace habitaro {

class MyApi;
class UIManager;

// The seller's own stores, one item a store built from the YourStoreButton template (the make-up
// of the directory's store item: its name as the first child's text, a raw image for the
// picture, a StoreObject whose tap opens the store's articles).
class YourStoresPage : public Component {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<GameObject> YourStoreButton;
  Ref<GameObject> ContentHolderUI;

  // Finds the shell and the backend client by their tags.
  void awake() override;

  // Rebuilds the list from an array of Store records (each with its "articlesSet"). False when a
  // record could not be shown: the items before it stay, the records after it are not shown.
  bool renderYourStores(const JsonValue& myStores);
  // Adds one item; false, with nothing added, when the record lacks its "name", "image" or "id"
  // text.
  bool AddYourStore(const JsonValue& store);
  void ClearAllStores();
  void Click_AddNewStore_Button();

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
