/*
 * Lists the seller's stores and opens the form for a new one. renderYourStores clears the list,
 * then adds the records in order through AddYourStore, which checks a record before it creates an
 * item.
 */
#include "pages/seller/your_stores_page.h"

#include "pages/list_items.h"

#include "backend/my_api.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {

void YourStoresPage::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

bool YourStoresPage::renderYourStores(const JsonValue& myStores) {
  ClearAllStores();
  for (const JsonValue& store : myStores.elements()) {
    scene().log().info("My store: " + store.jsonText());
    // Stops at the first failure: of three records whose second lacks an id, only the first is
    // shown and the result is false. An empty array gives true.
    if (!AddYourStore(store)) return false;
  }
  return true;
}

bool YourStoresPage::AddYourStore(const JsonValue& store) {
  const std::optional<std::string> name = store["name"].text();
  const std::optional<std::string> image = store["image"].text();
  const std::optional<std::string> id = store["id"].text();
  // Tested before anything is instantiated, so a refused record leaves no half-filled item in the
  // list.
  if (!name || !image || !id) {
    scene().log().warning("A store record without its name, image or id text: " + store.jsonText());
    return false;
  }
  if (!YourStoreButton || !ContentHolderUI) return false;
  GameObject& item = instantiateListItem(scene(), *YourStoreButton, *ContentHolderUI.get());
  fillStoreItem(*this, api.get(), item, store, *name, *id, image);
  return true;
}

void YourStoresPage::ClearAllStores() {
  if (!ContentHolderUI) return;
  destroyAllChildren(scene(), *ContentHolderUI);
}

void YourStoresPage::Click_AddNewStore_Button() {
  if (uim) uim->SetActivePageTo(uim->AddNewStorePageUI.get(), true, true, true);
}

void YourStoresPage::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  YourStoreButton.remap(remap);
  ContentHolderUI.remap(remap);
}

}  // namespace habitaro
