#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ref.h"
#include "shell/home_pages.h"

namespace habitaro {

class GPSScript;
class MyApi;
class UIManager;

// The stores directory: a grid of store items, either the stores near the user's last known
// position (the search button shown) or the result of a text search (the reset button shown).
// Every query empties the grid first; the reply then fills it. Tapping an item opens the store's
// page by rooms (StoreObject).
class StoresPageScript : public Component, public StoresHomePage {
 public:
  static constexpr const char* kFailureToast = "Please check your internet connection";
  static constexpr float kFailureToastSeconds = 3.0f;
  static constexpr const char* kNoStoresNearby = "There are no stores near you yet.";
  // Followed by the search text in quotes.
  static constexpr const char* kNoStoresMatch = "No store matches ";

  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<GPSScript> gps;
  // Set by the first reply that could be shown; never set back.
  bool AlreadyGotStores = false;
  Ref<GameObject> StoreButton;
  Ref<GameObject> ContentHolderUI;
  Ref<GameObject> resetSearchButton;
  Ref<GameObject> panelButton;
  // A line with a text widget over the empty grid: shown when a reply holds no store, so that
  // a search without match says so instead of leaving a blank page.
  Ref<GameObject> NoStoresText;

  // Finds the shell, the backend client and the location service by their tags.
  void awake() override;

  // The stores near the position the location service holds now (0, 0 before its first
  // reading); no new reading is asked for.
  void getStores() override;
  // The stores matching `q`, sent as typed, nearest first.
  void getStores(const std::string& q);
  bool storesLoaded() const override { return AlreadyGotStores; }

  // Reply of both queries: fills the grid from data.stors, or shows the failure toast.
  void WhenGotStoresResults(const std::string& jsonString);
  // Adds one item per record in order; false at the first record that cannot be shown (the
  // items before it stay).
  bool AddStores(const JsonValue& stores);
  // False, with nothing added, when the record lacks its "name" or "id" text. A record without a
  // picture URL shows the error picture.
  bool AddStore(const JsonValue& store);
  void ClearAllStores();

  void ActivateSearchUI();
  void DeActivateSearchUI();
  void Click_Reset_Search();
  // Lays the grid out again at once.
  void ResetLayout();

  void remapRefs(const EntityRemap& remap) override;

 private:
  void query(bool search, const std::string& q);
  void showNoStores(bool shown);

  // What the grid is being filled with: a search for searchText_, or the nearby list.
  bool searching_ = false;
  std::string searchText_;
};

}  // namespace habitaro
