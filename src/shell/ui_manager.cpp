/*
 * Moves the app between its pages, the AR view and the 3D viewer by switching scene objects on and
 * off. SetActivePageTo walks the children of UIPagesHolder, records the pages it finds shown in
 * PagesTracker and notes the new one in ActivePageTracker; BackToPreviousPage uses up that record
 * from its end. Whether UIPagesHolder itself is active tells pages from AR, and SwitchBackAndToAr
 * brings the AR objects, the bottom menu and the frame rate into line with it. Toasts, delayed
 * calls, the frame rate readout and the reading of backend errors serve the same screens.
 */
#include "shell/ui_manager.h"

#include <charconv>

#include "platform/scene.h"
#include "platform/text/replace_all.h"
#include "shell/button_menu_script.h"
#include "shell/home_pages.h"
#include "shell/toast_message.h"

namespace habitaro {
namespace {

// A float's default text: general form with at most 7 significant digits, "." whatever the
// locale (60 -> "60", 59.99999 -> "59.99999", 1/0.0166 -> "60.24096").
std::string defaultText(float value) {
  // Seven digits with sign, point and exponent take at most 13 characters, as in -1.234567e-38, so
  // a finite value fits.
  char buffer[32];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

// The first page is set before the switch because SwitchBackAndToAr chooses the bottom menu's
// visibility from ActivePageTracker.
void UIManager::start() {
  SetFrameRate();
  scene().screen().fullScreen = false;
  ResetToFirstPage();
  SwitchBackAndToAr(true);
}

void UIManager::update() {
  updateFrameRateReadout();
  // The device Back key, and Escape on the desktop: a step for every frame in which it is held, as
  // the platform reports it.
  if (scene().input().key(Key::Escape)) {
    BackToPreviousPage(false);
  }
}

// With trackPage, each child still active when its turn comes is recorded before it is changed.
// Without turnOffActivePages the other pages stay shown. A null page matches no child, so
// ActivePageTracker then keeps its value.
void UIManager::SetActivePageTo(GameObject* desiredPage, bool trackPage, bool turnOffActivePages,
                                bool checkAlreadyOnPage) {
  if (checkAlreadyOnPage && ActivePageTracker && ActivePageTracker.get() == desiredPage) {
    scene().log().warning("Already on this page: " + desiredPage->name() + " !");
    return;
  }
  // Done before the holder is tested, so the menu follows the requested page even when no holder
  // is wired.
  HandleButtomMenu(desiredPage);
  GameObject* holder = UIPagesHolder.get();
  if (!holder) return;
  Ref<GameObject> desired(desiredPage);
  // The child count is read again at every step: a page's callbacks may change the holder.
  for (std::size_t i = 0; i < holder->childCount(); ++i) {
    GameObject& page = holder->child(i);
    if (page.activeSelf() && trackPage) PagesTracker.emplace_back(&page);
    if (desired && &page == desired.get()) {
      page.setActive(true);
      ActivePageTracker = desired;
    } else if (turnOffActivePages) {
      page.setActive(false);
    }
  }
}

// Loading overlay first, then the viewer, then the page history: only the topmost of them reacts
// to a step back. forceBack skips the loading check alone.
void UIManager::BackToPreviousPage(bool forceBack) {
  if (LoadingPageUI && LoadingPageUI->activeSelf() && !forceBack) {
    GreenToastMessage("It's so close, just a little more time (^_^)", 2.0f);
    return;
  }
  if (VrSceneToolsPageUI && VrSceneToolsPageUI->activeSelf()) {
    ExitVrScene();
    return;
  }
  if (PagesTracker.empty()) return;
  Ref<GameObject> last = PagesTracker.back();
  // Tracking is off: the page being left would otherwise be recorded last and popped below in
  // place of the entry just used, which would stay on the list.
  SetActivePageTo(last.get(), false, true, true);
  // The entry goes even when the page was already shown; the list may have changed meanwhile.
  if (!PagesTracker.empty()) PagesTracker.pop_back();
}

void UIManager::ResetToFirstPage() {
  if (GameObject* holder = UIPagesHolder.get()) {
    for (std::size_t i = 0; i < holder->childCount(); ++i)
      holder->child(i).setActive(false);
  }
  // Must follow the loop, which would turn the first page off again if it is a child of the
  // holder.
  if (FirstPageUI) FirstPageUI->setActive(true);
  ActivePageTracker = FirstPageUI;
  if (UIButtomMenu) UIButtomMenu->setActive(false);
  ClearPagesTracks();
}

void UIManager::HandleButtomMenu(GameObject* desiredPage) {
  if (!UIButtomMenu) return;
  // Without the null test a null page would equal an unwired page reference and hide the menu.
  const bool hidden = desiredPage != nullptr &&
                      (desiredPage == FirstPageUI.get() || desiredPage == RegisterPageUI.get() ||
                       desiredPage == LoginPageUI.get() || desiredPage == ArticlePageUI.get() ||
                       desiredPage == ResetPasswordPageUI.get());
  UIButtomMenu->setActive(!hidden);
}

void UIManager::GoHome() {
  auto* stores = StoresPageUI ? StoresPageUI->getComponent<StoresHomePage>() : nullptr;
  // ActivePageTracker keeps its page while AR hides the holder, so the holder must be active too
  // for the page to count as shown.
  const bool alreadyThere =
      ActivePageTracker == StoresPageUI && UIPagesHolder && UIPagesHolder->activeSelf();
  if (alreadyThere || !stores || !stores->storesLoaded()) {
    // If the stores page is already the active one, this only logs a warning and the press amounts
    // to a reload through getStores.
    SetActivePageTo(StoresPageUI.get(), false, true, true);
    if (stores) stores->getStores();
    return;
  }
  SwitchBackAndToAr(true);
  SetActivePageTo(StoresPageUI.get(), true, true, true);
  ClearPagesTracks();
}

void UIManager::GoMainArticlesHome() {
  if (ActivePageTracker == MainArticlesPageUI && UIPagesHolder && UIPagesHolder->activeSelf()) {
    // Pressing the button again on the page itself reloads the articles instead of navigating.
    auto* feed = MainArticlesPageUI ? MainArticlesPageUI->getComponent<FeedHomePage>() : nullptr;
    if (feed) feed->getMainArticles();
    return;
  }
  SwitchBackAndToAr(true);
  SetActivePageTo(MainArticlesPageUI.get(), true, true, true);
  ClearPagesTracks();
}

void UIManager::GoProfile() {
  SwitchBackAndToAr(true);
  SetActivePageTo(ProfilePageUI.get(), true, true, true);
}

void UIManager::Click_Favorites() {
  GreenToastMessage("Coming soon (^_^)", 2.0f);
}

void UIManager::SearchingOn() {
  // The pages shown stay active under the search page but are recorded, so a step back shows the
  // last recorded one and turns the search page off.
  SetActivePageTo(SearchingPageUI.get(), true, false, true);
}

// With forceUI the pages always come up; without it each call flips between pages and AR. Only the
// holder is switched, so every page keeps its own active state for the return.
void UIManager::SwitchBackAndToAr(bool forceUI) {
  if (!UIPagesHolder) {
    scene().log().error("UIManager: UIPagesHolder is not wired; the display mode stays");
    return;
  }
  UIPagesHolder->setActive(forceUI || !UIPagesHolder->activeSelf());
  const bool ar = !UIPagesHolder->activeSelf();
  for (const Ref<GameObject>* object : {&ArSessionObject, &ArSceneObjects, &SelectionToolsPageUI}) {
    if (*object) (*object)->setActive(ar);
  }
  // Comes after the AR objects are switched, since it does nothing unless the AR session is
  // active.
  resetPlanesTrackables();
  if (auto* menu = UIButtomMenu ? UIButtomMenu->getComponent<ButtonMenuScript>() : nullptr) {
    menu->setArTo(ar);
  }
  if (!ar) {
    HandleButtomMenu(ActivePageTracker.get());
  } else if (UIButtomMenu) {
    // AR always shows the menu: ActivePageTracker still names the page left behind, which may be
    // one that hides it.
    UIButtomMenu->setActive(true);
  }
  SetFrameRate();
}

void UIManager::Click_Add_or_Ar() {
  SwitchBackAndToAr(false);
  // Read after the switch, so the toast speaks of the mode just entered.
  if (UIPagesHolder && UIPagesHolder->activeSelf()) {
    GreenToastMessage("Choose an article to view it in 3D.", 1.0f);
  } else {
    GreenToastMessage(
        "To try an article in your room, click 'Add Article' and navigate to the desired "
        "article.",
        5.0f);
  }
}

void UIManager::resetPlanesTrackables() {
  if (!ArSessionObject || !ArSessionObject->activeSelf() || !SelectionToolsPageUI) return;
  // The selection tools page carries its scanning hint once AR placement exists.
  if (auto* hint = SelectionToolsPageUI->getComponent<ScanningHint>()) {
    hint->resetScanningAnimation();
  }
}

void UIManager::GoToVrScene() {
  if (VrSceneToolsPageUI) VrSceneToolsPageUI->setActive(true);
  if (VrScene) {
    // The object goes on before its controller is called; ExitVrScene keeps the reverse order, so
    // both calls find the object active.
    VrScene->gameObject().setActive(true);
    VrScene->ActivateVrScene();
  } else {
    scene().log().warning("UIManager: VrScene is not wired; the viewer shows nothing");
  }
  if (UIPagesHolder) UIPagesHolder->setActive(false);
}

void UIManager::ExitVrScene() {
  if (VrSceneToolsPageUI) VrSceneToolsPageUI->setActive(false);
  if (VrScene) {
    VrScene->DeActivateVrScene();
    VrScene->gameObject().setActive(false);
  }
  if (UIPagesHolder) UIPagesHolder->setActive(true);
}

void UIManager::SetFrameRate() {
  Screen& screen = scene().screen();
  scene().log().info("frameRate: " + std::to_string(screen.refreshRate) +
                     "  ## deviceframerate: " + std::to_string(DeviceframeRate));
  // A negative rate means not yet set. The first call derives it, 61 on a 60 Hz screen, and later
  // calls keep it even if the screen's rate changes.
  if (DeviceframeRate < 0) DeviceframeRate = screen.refreshRate + 1;
  screen.vSyncCount = 0;
  screen.targetFrameRate = DeviceframeRate;
}

void UIManager::updateFrameRateReadout() {
  const double duration = scene().time().deltaTime;
  // A frame of no duration has no rate; counted, it would make the average infinite for good.
  if (!(duration > 0.0)) return;
  // The average is a running mean of frame rates, not of durations: after three frames at 60, a
  // frame of 0.05 s gives (60 * 3 + 20) / 4 = 50.
  const float frameRate = 1.0f / static_cast<float>(duration);
  // Summed in double: the float product fpsAvg * fpsNum loses the new sample within hours.
  fpsAvg =
      static_cast<float>((static_cast<double>(fpsAvg) * static_cast<double>(fpsNum) + frameRate) /
                         static_cast<double>(fpsNum + 1));
  ++fpsNum;
  // A text shorter than five characters (60 frames a second reads "60") leaves the readout as
  // it was for this frame.
  const std::string average = defaultText(fpsAvg);
  const std::string current = defaultText(frameRate);
  if (!fpsCounter || average.size() < 5 || current.size() < 5) return;
  // Cut, not rounded: 59.99999 and 60.24096 read "59.99-60.24".
  fpsCounter->text = average.substr(0, 5) + "-" + current.substr(0, 5);
}

void UIManager::DelayFunction(float duration, std::function<void()> callback) {
  startRoutine(delayRoutine(duration, std::move(callback)));
}

// The callback is taken by value because the routine outlives the call that started it. The
// current frame counts at once: 0.05 s at 0.02 s a frame waits three frames, and a duration of
// zero waits for none.
Routine UIManager::delayRoutine(float duration, std::function<void()> callback) {
  float counter = 0.0f;
  while (counter < duration) {
    counter += static_cast<float>(scene().time().deltaTime);
    co_await nextFrame();
  }
  // Calling an empty std::function would throw.
  if (callback) callback();
}

void UIManager::showToastOn(const Ref<GameObject>& toast, const std::string& message,
                            float duration) {
  if (!toast) return;
  // The qualifier is needed because inside this class the plain name means the ToastMessage
  // method.
  if (auto* component = toast->getComponent<habitaro::ToastMessage>()) {
    component->showToast(message, duration);
  }
}

void UIManager::ToastMessage(const std::string& message, float duration) {
  showToastOn(ToastMessageUI, message, duration);
}

void UIManager::GreenToastMessage(const std::string& message, float duration) {
  showToastOn(GreenToastMessageUI, message, duration);
}

void UIManager::LoadingOn() {
  // While this overlay is active, BackToPreviousPage refuses any step that is not forced.
  if (LoadingPageUI) LoadingPageUI->setActive(true);
}

void UIManager::LoadingOff() {
  if (LoadingPageUI) LoadingPageUI->setActive(false);
}

void UIManager::remapRefs(const EntityRemap& remap) {
  // A reference field added to the class must be listed here as well, or a remap passes it by.
  for (Ref<GameObject>* field :
       {&ArSessionObject,    &ArSessionOriginObject, &ArSceneObjects,      &UIPagesHolder,
        &UIButtomMenu,       &ActivePageTracker,     &FirstPageUI,         &LoginPageUI,
        &ToastMessageUI,     &GreenToastMessageUI,   &RegisterPageUI,      &ResetPasswordPageUI,
        &StoresPageUI,       &MainArticlesPageUI,    &ByRoomPageUI,        &ArticlesPageUI,
        &ArticlePageUI,      &ProfilePageUI,         &SettingsPageUI,      &YourStoresUI,
        &YourArticlesUI,     &AddNewStorePageUI,     &AddNewArticlePageUI, &SelectionToolsPageUI,
        &VrSceneToolsPageUI, &LoadingPageUI,         &SearchingPageUI,     &FavoritePageUI}) {
    field->remap(remap);
  }
  for (auto& page : PagesTracker)
    page.remap(remap);
  fpsCounter.remap(remap);
  VrScene.remap(remap);
}

std::vector<std::string> UIManager::getErrorMessages(const JsonValue& errorsJson) const {
  std::vector<std::string> messages;
  // Each member is read on its own: a malformed entry ends that member's messages, not the rest.
  const auto appendFrom = [&](std::string_view member, bool usernameIsEmail) {
    const JsonValue list = errorsJson[member];
    if (!list.isArray()) return;
    for (const JsonValue& error : list.elements()) {
      std::optional<std::string> message = error["message"].text();
      if (!message) return;
      messages.push_back(usernameIsEmail ? replaceAll(*message, "username", "email")
                                         : std::move(*message));
    }
  };
  // The order of these calls is the order of the messages. Only this member is reworded: "username
  // is taken" becomes "email is taken".
  appendFrom("username", true);
  appendFrom("password2", false);
  appendFrom("nonFieldErrors", false);
  return messages;
}

}  // namespace habitaro
