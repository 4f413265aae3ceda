/*
 * Runs the directory's two queries, nearby and text search, along one path: query empties the grid
 * and sends the request with the held position, then WhenGotStoresResults parses the reply and
 * builds the items. searching_ and searchText_ carry the kind of query over to the reply, where
 * showNoStores words an empty result from them. awake has to come first, since nothing can be sent
 * without the client it finds.
 */
#include "pages/catalogue/stores_page_script.h"

#include "pages/list_items.h"

#include <optional>

#include "backend/my_api.h"
#include "pages/catalogue/gps_script.h"
#include "platform/scene.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/text.h"
#include "shell/ui_manager.h"

namespace habitaro {

void StoresPageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
  gps = scene().findComponentWithTag<GPSScript>(GPSScript::kTag);
}

void StoresPageScript::getStores() {
  query(false, std::string());
}

void StoresPageScript::getStores(const std::string& q) {
  query(true, q);
}

// The flag decides the kind of query, not the text: an empty `q` passed to getStores(q) is still
// sent as a search.
void StoresPageScript::query(bool search, const std::string& q) {
  if (uim) uim->LoadingOn();
  ClearAllStores();
  showNoStores(false);
  searching_ = search;
  searchText_ = q;
  search ? ActivateSearchUI() : DeActivateSearchUI();
  if (!api) {
    scene().log().error("The stores page has no backend client to ask");
    // No reply will come to switch the loading state off, so it is done here.
    if (uim) uim->LoadingOff();
    return;
  }
  const float lon = gps ? gps->UserLong : 0.0f;
  const float lat = gps ? gps->UserLat : 0.0f;
  // Both branches below share this callback, and only the one that runs moves from it.
  auto reply = [page = Ref<StoresPageScript>(this)](const std::string& response) {
    if (page) page->WhenGotStoresResults(response);
  };
  if (search) {
    api->GetStores(q, lon, lat, std::move(reply));
  } else {
    api->GetStores(lon, lat, std::move(reply));
  }
}

void StoresPageScript::WhenGotStoresResults(const std::string& jsonString) {
  if (uim) uim->LoadingOff();
  std::string parseError;
  const JsonValue reply = parseAnswer(api.get(), jsonString, &parseError);
  std::string message;
  std::string description;
  const JsonValue stores = reply["data"]["stors"];
  if (!reply.present()) {
    message = "The stores reply is not JSON";
    description = parseError.empty() ? "empty reply" : parseError;
  } else if (!stores.isArray()) {
    message = "The stores reply holds no data.stors array";
    description = reply.jsonText();
  } else if (!AddStores(stores)) {
    // AddStores has already built items while being tested. Those before the failing record stay
    // in the grid, and AlreadyGotStores keeps its earlier value.
    message = "A store of the reply could not be shown";
    description = stores.jsonText();
  } else {
    // An empty array gets here too, as AddStores has nothing to reject: the stores then count as
    // loaded and the no-stores line is shown.
    AlreadyGotStores = true;
    showNoStores(stores.size() == 0);
    return;
  }
  scene().log().warning(message + "\n" + description);
  if (uim) uim->ToastMessage(kFailureToast, kFailureToastSeconds);
}

bool StoresPageScript::AddStores(const JsonValue& stores) {
  for (const JsonValue& store : stores.elements()) {
    scene().log().info("store: " + store.jsonText());
    // If the second of three records has no id, the first stays shown and the third is not tried.
    if (!AddStore(store)) return false;
  }
  return true;
}

bool StoresPageScript::AddStore(const JsonValue& store) {
  const std::optional<std::string> name = store["name"].text();
  const std::optional<std::string> id = store["id"].text();
  if (!name || !id) {
    scene().log().warning("A store record without its name or id text: " + store.jsonText());
    return false;
  }
  // A missing template or holder gives the same false as a bad record, so the page reports a
  // failure and does not pass for filled.
  if (!StoreButton || !ContentHolderUI) return false;
  GameObject& item = instantiateListItem(scene(), *StoreButton, *ContentHolderUI.get());
  fillStoreItem(*this, api.get(), item, store, *name, *id, store["image"].text());
  return true;
}

void StoresPageScript::showNoStores(bool shown) {
  if (!NoStoresText) return;
  if (shown) {
    if (auto* text = NoStoresText->getComponent<Text>()) {
      // The parentheses join the quote to a std::string first, since two C strings cannot be
      // added. A search for oak reads: No store matches “oak”.
      text->text =
          searching_ ? kNoStoresMatch + ("\u201C" + searchText_ + "\u201D.") : kNoStoresNearby;
    }
  }
  NoStoresText->setActive(shown);
}

void StoresPageScript::ClearAllStores() {
  if (!ContentHolderUI) return;
  destroyAllChildren(scene(), *ContentHolderUI);
}

void StoresPageScript::ActivateSearchUI() {
  if (resetSearchButton) resetSearchButton->setActive(true);
  if (panelButton) panelButton->setActive(false);
}

void StoresPageScript::DeActivateSearchUI() {
  if (resetSearchButton) resetSearchButton->setActive(false);
  if (panelButton) panelButton->setActive(true);
}

void StoresPageScript::Click_Reset_Search() {
  DeActivateSearchUI();
  getStores();
}

void StoresPageScript::ResetLayout() {
  if (!ContentHolderUI) return;
  if (auto* grid = ContentHolderUI->getComponent<GridLayoutGroup>()) grid->layoutNow();
}

// Each Ref member of the page is listed; one added later has to be remapped here as well.
void StoresPageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  gps.remap(remap);
  StoreButton.remap(remap);
  ContentHolderUI.remap(remap);
  resetSearchButton.remap(remap);
  panelButton.remap(remap);
  NoStoresText.remap(remap);
}

}  // namespace habitaro
