#include "scene/app_scene.h"

#include <array>
#include <string>
#include <vector>

#include "pages/catalogue/gps_script.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "scene/error_picture.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"
#include "scene/ui_builder.h"
#include "shell/button_menu_script.h"
#include "shell/loading_logo_rotator.h"
#include "shell/loading_page_script.h"
#include "shell/toast_message.h"

namespace habitaro {
namespace {

// Every page, in child order of the pages holder. The search page comes after the directory so
// that it draws over the page it is opened on.
struct PageSlot {
  const char* name;
  Ref<GameObject> UIManager::*field;
  void (*build)(PageContext&, GameObject&);  // null: the page has no content yet
};
constexpr std::array kPages = {
    PageSlot{"FirstPageUI", &UIManager::FirstPageUI, buildFirstPage},
    PageSlot{"LoginPageUI", &UIManager::LoginPageUI, buildLoginPage},
    PageSlot{"RegisterPageUI", &UIManager::RegisterPageUI, buildRegisterPage},
    PageSlot{"ResetPasswordPageUI", &UIManager::ResetPasswordPageUI, buildResetPasswordPage},
    PageSlot{"MainArticlesPageUI", &UIManager::MainArticlesPageUI, buildMainArticlesPage},
    PageSlot{"StoresPageUI", &UIManager::StoresPageUI, buildStoresPage},
    PageSlot{"ByRoomPageUI", &UIManager::ByRoomPageUI, buildByRoomPage},
    PageSlot{"ArticlesPageUI", &UIManager::ArticlesPageUI, buildArticlesPage},
    PageSlot{"ArticlePageUI", &UIManager::ArticlePageUI, buildArticlePage},
    PageSlot{"ProfilePageUI", &UIManager::ProfilePageUI, buildProfilePage},
    PageSlot{"SettingsPageUI", &UIManager::SettingsPageUI, buildSettingsPage},
    PageSlot{"YourStoresUI", &UIManager::YourStoresUI, buildYourStoresPage},
    PageSlot{"YourArticlesUI", &UIManager::YourArticlesUI, buildYourArticlesPage},
    PageSlot{"AddNewStorePageUI", &UIManager::AddNewStorePageUI, nullptr},
    PageSlot{"AddNewArticlePageUI", &UIManager::AddNewArticlePageUI, nullptr},
    PageSlot{"FavoritePageUI", &UIManager::FavoritePageUI, nullptr},
    PageSlot{"SearchingPageUI", &UIManager::SearchingPageUI, buildSearchingPage},
};

// Every page first, then their content: a builder may wire buttons to pages built after its own.
void buildPages(PageContext& context, GameObject& holder) {
  std::vector<GameObject*> pages;
  for (const PageSlot& slot : kPages) {
    GameObject& page = context.ui.panel(slot.name, holder);
    context.ui.fill(page, theme::kBackground);
    context.shell.*slot.field = &page;
    pages.push_back(&page);
  }
  for (std::size_t i = 0; i < kPages.size(); ++i) {
    if (kPages[i].build) kPages[i].build(context, *pages[i]);
  }
}

struct MenuButton {
  const char* handler;
  const char* caption;
  void (UIManager::*action)();
};

GameObject& buildButtonGroup(UiBuilder& ui, GameObject& menu, const char* name,
                             std::initializer_list<MenuButton> buttons, UIManager& shell) {
  GameObject& group = ui.panel(name, menu);
  const float width = 1.0f / static_cast<float>(buttons.size());
  int index = 0;
  for (const MenuButton& entry : buttons) {
    const glm::vec2 anchor((static_cast<float>(index) + 0.5f) * width, 0.5f);
    Button& button = ui.button(entry.handler, group, entry.caption, anchor, glm::vec2(0.0f),
                               glm::vec2(1080.0f * width - 24.0f, theme::kMenuHeight - 40.0f),
                               theme::kMenu, theme::kText);
    button.onClick.addListener(shell, entry.action);
    ++index;
  }
  return group;
}

void buildBottomMenu(UiBuilder& ui, GameObject& canvas, UIManager& shell) {
  GameObject& menu =
      ui.box("UIButtomMenu", canvas, glm::vec2(0.5f, 0.0f),
             glm::vec2(0.0f, theme::kMenuHeight * 0.5f), glm::vec2(1080.0f, theme::kMenuHeight));
  auto& rect = *menu.getComponent<RectTransform>();
  rect.anchorMin = glm::vec2(0.0f, 0.0f);
  rect.anchorMax = glm::vec2(1.0f, 0.0f);
  rect.sizeDelta = glm::vec2(0.0f, theme::kMenuHeight);
  ui.fill(menu, theme::kMenu);
  auto& script = menu.addComponent<ButtonMenuScript>();
  script.OnUIScene =
      buildButtonGroup(ui, menu, "OnUIScene",
                       {{"GoMainArticlesHome", "Home", &UIManager::GoMainArticlesHome},
                        {"GoHome", "Stores", &UIManager::GoHome},
                        {"Click_Favorites", "Favourites", &UIManager::Click_Favorites},
                        {"GoProfile", "Profile", &UIManager::GoProfile},
                        {"Click_back", "Back", &UIManager::Click_back}},
                       shell);
  GameObject& arGroup =
      buildButtonGroup(ui, menu, "OnArScene",
                       {{"GoMainArticlesHome", "Home", &UIManager::GoMainArticlesHome},
                        {"GoHome", "Stores", &UIManager::GoHome}},
                       shell);
  arGroup.setActive(false);
  script.OnArScene = arGroup;
  shell.UIButtomMenu = menu;
}

GameObject& buildToast(UiBuilder& ui, GameObject& canvas, const char* name, Color background) {
  // The toast object stays active so that its routine can run; its message object is what
  // shows and hides.
  GameObject& toast = ui.panel(name, canvas);
  GameObject& message =
      ui.box("messageObj", toast, glm::vec2(0.5f, 0.0f),
             glm::vec2(0.0f, theme::kMenuHeight + 140.0f), glm::vec2(960.0f, 140.0f));
  ui.fill(message, background, 36.0f, false);
  Text& text = ui.label("txt", message, "", theme::kBodySize, theme::kText);
  auto& component = toast.addComponent<ToastMessage>();
  component.txt = text;
  component.messageObj = message;
  message.setActive(false);
  return toast;
}

GameObject& buildLoadingOverlay(UiBuilder& ui, GameObject& canvas) {
  GameObject& overlay = ui.panel("LoadingPageUI", canvas);
  // The scrim catches every touch, so nothing under the overlay can be tapped while it is up.
  ui.fill(overlay, theme::kScrim);
  GameObject& logo = ui.box("LoadingLogo", overlay, glm::vec2(0.5f), glm::vec2(0.0f, 80.0f),
                            glm::vec2(220.0f, 220.0f));
  ui.fill(logo, theme::kPrimary, 60.0f, false);
  logo.addComponent<LoadingLogoRotator>().speed = 180.0f;
  Slider& bar = ui.slider("loadingBar", overlay, glm::vec2(0.5f), glm::vec2(0.0f, -140.0f),
                          glm::vec2(720.0f, 28.0f), theme::kSurface, theme::kPrimary);
  bar.gameObject().setActive(false);
  overlay.addComponent<LoadingPageScript>().loadingBar = bar;
  overlay.setActive(false);
  return overlay;
}

}  // namespace

AppScene buildAppScene(Scene& scene, const AppSettings& settings) {
  scene.beginBuild();
  UiBuilder ui(scene);

  // The event system is made first so that taps are turned into clicks before any other update.
  scene.createObject("EventSystem").addComponent<EventSystem>();

  GameObject& shellObject = scene.createObject("UIManager");
  shellObject.setTag(UIManager::kTag);
  auto& shell = shellObject.addComponent<UIManager>();

  GameObject& apiObject = scene.createObject("MyApi");
  apiObject.setTag(MyApi::kTag);
  auto& api = apiObject.addComponent<MyApi>();
  api.MyReference.endpoint = settings.endpoint;
  api.ErrorImg = makeErrorPicture();

  GameObject& gpsObject = scene.createObject("GPS");
  gpsObject.setTag(GPSScript::kTag);
  gpsObject.addComponent<GPSScript>().uim = shell;

  GameObject& canvas = scene.createObject("Canvas");
  canvas.setLayer(scene.layers().layerOf("UI"));
  canvas.addComponent<RectTransform>();
  canvas.addComponent<Canvas>();

  GameObject& holder = ui.panel("UIPagesHolder", canvas);
  shell.UIPagesHolder = holder;
  PageContext pageContext{scene, ui, shell, api, settings};
  buildPages(pageContext, holder);
  buildBottomMenu(ui, canvas, shell);

  GameObject& selectionTools = ui.panel("SelectionToolsPageUI", canvas);
  selectionTools.setActive(false);
  shell.SelectionToolsPageUI = selectionTools;
  GameObject& viewerTools = ui.panel("VrSceneToolsPageUI", canvas);
  viewerTools.setActive(false);
  shell.VrSceneToolsPageUI = viewerTools;

  shell.LoadingPageUI = buildLoadingOverlay(ui, canvas);
  shell.GreenToastMessageUI = buildToast(ui, canvas, "GreenToastMessageUI", theme::kGreenToast);
  shell.ToastMessageUI = buildToast(ui, canvas, "ToastMessageUI", theme::kToast);

  scene.endBuild();
  return AppScene{shell, api, canvas};
}

}  // namespace habitaro
