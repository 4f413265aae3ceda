#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ui/text.h"

namespace habitaro {

// The shell: owns the pages, the page history for Back and the bottom menu, and gives every
// part of the app its toasts and the loading overlay. Found through the tag "UIManager".
//
// Pages are the direct children of UIPagesHolder. Overlays (toasts, loading, bottom menu, tool
// pages) are siblings after the pages holder, so page changes never hide them.
class UIManager : public Component {
 public:
  static constexpr const char* kTag = "UIManager";

  // Fields in the order the shell has always declared them.
  Ref<GameObject> ArSessionObject;
  Ref<GameObject> ArSessionOriginObject;
  Ref<GameObject> ArSceneObjects;
  Ref<GameObject> UIPagesHolder;
  Ref<GameObject> UIButtomMenu;
  std::vector<Ref<GameObject>> PagesTracker;
  Ref<GameObject> ActivePageTracker;
  Ref<Text> fpsCounter;
  std::int32_t DeviceframeRate = -1;
  float fpsAvg = 0.0f;
  std::int64_t fpsNum = 1;
  Ref<GameObject> FirstPageUI;
  Ref<GameObject> LoginPageUI;
  Ref<GameObject> ToastMessageUI;
  Ref<GameObject> GreenToastMessageUI;
  Ref<GameObject> RegisterPageUI;
  Ref<GameObject> ResetPasswordPageUI;
  Ref<GameObject> StoresPageUI;
  Ref<GameObject> MainArticlesPageUI;
  Ref<GameObject> ByRoomPageUI;
  Ref<GameObject> ArticlesPageUI;
  Ref<GameObject> ArticlePageUI;
  Ref<GameObject> ProfilePageUI;
  Ref<GameObject> SettingsPageUI;
  Ref<GameObject> YourStoresUI;
  Ref<GameObject> YourArticlesUI;
  Ref<GameObject> AddNewStorePageUI;
  Ref<GameObject> AddNewArticlePageUI;
  Ref<GameObject> SelectionToolsPageUI;
  Ref<GameObject> VrSceneToolsPageUI;
  Ref<GameObject> LoadingPageUI;
  Ref<GameObject> SearchingPageUI;
  Ref<GameObject> FavoritePageUI;

  void start() override;
  void update() override;

  // Page navigation.
  void SetActivePageTo(GameObject* desiredPage, bool trackPage = true,
                       bool turnOffActivePages = true, bool checkAlreadyOnPage = true);
  void BackToPreviousPage(bool forceBack = false);
  void ClearPagesTracks() { PagesTracker.clear(); }
  void ResetToFirstPage();
  void HandleButtomMenu(GameObject* desiredPage);
  void GoHome();
  void GoMainArticlesHome();
  void GoProfile();
  void Click_back() { BackToPreviousPage(false); }
  void Click_Favorites();
  void SearchingOn();
  void SearchingOff() { BackToPreviousPage(false); }
  // Runs `callback` once after `duration` seconds of frame time.
  void DelayFunction(float duration, std::function<void()> callback);
  // Starts any routine on the shell object, for code that has no active object of its own.
  RoutineHandle RunRoutine(Routine routine) { return startRoutine(std::move(routine)); }

  // Feedback.
  void ToastMessage(const std::string& message, float duration);
  void GreenToastMessage(const std::string& message, float duration);
  void LoadingOn();
  void LoadingOff();

  // The messages of a backend error object that the account pages show: those under "username"
  // (with "username" read as "email"), then "password2", then "nonFieldErrors". Never fails.
  std::vector<std::string> getErrorMessages(const JsonValue& errorsJson) const;

  void remapRefs(const EntityRemap& remap) override;

 private:
  Routine delayRoutine(float duration, std::function<void()> callback);
  void showToastOn(const Ref<GameObject>& toast, const std::string& message, float duration);
};

}  // namespace habitaro
