#include "shell/ui_manager.h"

#include "platform/scene.h"
#include "platform/text/replace_all.h"
#include "shell/home_pages.h"
#include "shell/toast_message.h"

namespace habitaro {

void UIManager::start() {
  scene().screen().fullScreen = false;
  ResetToFirstPage();
}

void UIManager::update() {
  // The device Back key: a step for every frame in which it is held, as the platform reports it.
  if (scene().platform() == PlatformFlavour::Android && scene().input().key(Key::Escape)) {
    BackToPreviousPage(false);
  }
}

void UIManager::SetActivePageTo(GameObject* desiredPage, bool trackPage, bool turnOffActivePages,
                                bool checkAlreadyOnPage) {
  if (checkAlreadyOnPage && ActivePageTracker && ActivePageTracker.get() == desiredPage) {
    scene().log().warning("Already on this page: " + desiredPage->name() + " !");
    return;
  }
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

void UIManager::BackToPreviousPage(bool forceBack) {
  if (LoadingPageUI && LoadingPageUI->activeSelf() && !forceBack) {
    GreenToastMessage("It's so close, just a little more time (^_^)", 2.0f);
    return;
  }
  if (PagesTracker.empty()) return;
  Ref<GameObject> last = PagesTracker.back();
  SetActivePageTo(last.get(), false, true, true);
  // The entry goes even when the page was already shown; the list may have changed meanwhile.
  if (!PagesTracker.empty()) PagesTracker.pop_back();
}

void UIManager::ResetToFirstPage() {
  if (GameObject* holder = UIPagesHolder.get()) {
    for (std::size_t i = 0; i < holder->childCount(); ++i)
      holder->child(i).setActive(false);
  }
  if (FirstPageUI) FirstPageUI->setActive(true);
  ActivePageTracker = FirstPageUI;
  if (UIButtomMenu) UIButtomMenu->setActive(false);
  ClearPagesTracks();
}

void UIManager::HandleButtomMenu(GameObject* desiredPage) {
  if (!UIButtomMenu) return;
  const bool hidden = desiredPage != nullptr &&
                      (desiredPage == FirstPageUI.get() || desiredPage == RegisterPageUI.get() ||
                       desiredPage == LoginPageUI.get() || desiredPage == ArticlePageUI.get() ||
                       desiredPage == ResetPasswordPageUI.get());
  UIButtomMenu->setActive(!hidden);
}

void UIManager::GoHome() {
  auto* stores = StoresPageUI ? StoresPageUI->getComponent<StoresHomePage>() : nullptr;
  const bool alreadyThere =
      ActivePageTracker == StoresPageUI && UIPagesHolder && UIPagesHolder->activeSelf();
  if (alreadyThere || !stores || !stores->storesLoaded()) {
    SetActivePageTo(StoresPageUI.get(), false, true, true);
    if (stores) stores->getStores();
    return;
  }
  SetActivePageTo(StoresPageUI.get(), true, true, true);
  ClearPagesTracks();
}

void UIManager::GoMainArticlesHome() {
  if (ActivePageTracker == MainArticlesPageUI && UIPagesHolder && UIPagesHolder->activeSelf()) {
    auto* feed = MainArticlesPageUI ? MainArticlesPageUI->getComponent<FeedHomePage>() : nullptr;
    if (feed) feed->getMainArticles();
    return;
  }
  SetActivePageTo(MainArticlesPageUI.get(), true, true, true);
  ClearPagesTracks();
}

void UIManager::GoProfile() {
  SetActivePageTo(ProfilePageUI.get(), true, true, true);
}

void UIManager::Click_Favorites() {
  GreenToastMessage("Coming soon (^_^)", 2.0f);
}

void UIManager::SearchingOn() {
  SetActivePageTo(SearchingPageUI.get(), true, false, true);
}

void UIManager::DelayFunction(float duration, std::function<void()> callback) {
  startRoutine(delayRoutine(duration, std::move(callback)));
}

Routine UIManager::delayRoutine(float duration, std::function<void()> callback) {
  float counter = 0.0f;
  while (counter < duration) {
    counter += static_cast<float>(scene().time().deltaTime);
    co_await nextFrame();
  }
  if (callback) callback();
}

void UIManager::showToastOn(const Ref<GameObject>& toast, const std::string& message,
                            float duration) {
  if (!toast) return;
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
  if (LoadingPageUI) LoadingPageUI->setActive(true);
}

void UIManager::LoadingOff() {
  if (LoadingPageUI) LoadingPageUI->setActive(false);
}

void UIManager::remapRefs(const EntityRemap& remap) {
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
  appendFrom("username", true);
  appendFrom("password2", false);
  appendFrom("nonFieldErrors", false);
  return messages;
}

}  // namespace habitaro
