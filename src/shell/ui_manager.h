#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ui/text.h"
#include "shell/mode_participants.h"

namespace habitaro {

// The shell: owns the pages, the page history for Back and the bottom menu, and gives every
// part of the app its toasts and the loading overlay. Found through the tag "UIManager".
//
// Pages are the direct children of UIPagesHolder. Overlays (toasts, loading, bottom menu, tool
// pages) are siblings after the pages holder, so page changes never hide them.
//
// Display modes are not stored: UI mode is the pages holder being active, viewer mode the
// viewer tools page being active, AR mode both being inactive. SwitchBackAndToAr moves between
// UI and AR mode, GoToVrScene and ExitVrScene in and out of the viewer.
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
  // The viewer root's controller; its object is the viewer root. May be unwired.
  Ref<ViewerCameraSwitch> VrScene;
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

  // Display modes.
  // Toggles between UI and AR mode, or forces UI mode; keeps the bottom menu's button group in
  // step and sets the frame rate again.
  void SwitchBackAndToAr(bool forceUI = false);
  // The AR/UI button: toggles the mode and says with a green toast what to do in the new one.
  void Click_Add_or_Ar();
  // Restarts the plane-scanning hint of the selection tools page while the AR session is on.
  void resetPlanesTrackables();
  // Viewer mode over the current mode; the AR objects and the bottom menu stay as they are.
  void GoToVrScene();
  // Back to the pages from the viewer: the page shown before is visible again.
  void ExitVrScene();
  // Vertical sync off and the target frame rate at the screen's refresh rate + 1, fixed at the
  // first call.
  void SetFrameRate();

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
  // fpsAvg and the fpsCounter text, once a frame.
  void updateFrameRateReadout();
  void showToastOn(const Ref<GameObject>& toast, const std::string& message, float duration);
};

}  // namespace habitaro
