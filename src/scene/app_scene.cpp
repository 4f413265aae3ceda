#include "scene/app_scene.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "pages/catalogue/gps_script.h"
#include "platform/ui/canvas.h"
#include "platform/ui/even_row.h"
#include "platform/ui/event_system.h"
#include "scene/ar_objects.h"
#include "scene/ar_placement_objects.h"
#include "scene/chosen_highlight.h"
#include "scene/content_objects.h"
#include "scene/error_picture.h"
#include "scene/icons.h"
#include "scene/menu_mode_caption.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"
#include "scene/tools/mode_tool_pages.h"
#include "scene/ui_builder.h"
#include "scene/viewer_objects.h"
#include "shell/button_menu_script.h"
#include "shell/fps_regulator.h"
#include "shell/loading_logo_rotator.h"
#include "shell/loading_page_script.h"
#include "shell/toast_message.h"
#include "viewer/viewer_framing.h"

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
    PageSlot{"AddNewStorePageUI", &UIManager::AddNewStorePageUI, buildAddNewStorePage},
    PageSlot{"AddNewArticlePageUI", &UIManager::AddNewArticlePageUI, buildAddNewArticlePage},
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
  const char* icon;
  void (UIManager::*action)();
};

// A menu entry: its caption (the button's first text) under its icon, on the menu's surface. Its
// place across the menu is the menu's EvenRow's to set.
GameObject& buildMenuButton(UiBuilder& ui, GameObject& parent, const MenuButton& entry,
                            UIManager& shell) {
  Button& button = ui.button(entry.handler, parent, entry.caption, glm::vec2(0.5f), glm::vec2(0.0f),
                             glm::vec2(0.0f, theme::kMenuHeight - theme::space(2)), theme::kMenu,
                             theme::kMutedText);
  GameObject& object = button.gameObject();
  Text& caption = *object.getComponentInChildren<Text>();
  caption.fontSize = theme::kCaptionSize * 0.875f;
  caption.alignment = TextAlign::LowerCenter;
  caption.gameObject().getComponent<RectTransform>()->setInsetFromEdges(
      theme::space(1), theme::space(1), 0.0f, theme::space(3));
  Text& icon = ui.label("Icon", object, entry.icon, theme::kIconSize, theme::kText);
  icon.alignment = TextAlign::UpperCenter;
  icon.gameObject().getComponent<RectTransform>()->setInsetFromEdges(0.0f, 0.0f, theme::space(3),
                                                                     0.0f);
  button.onClick.addListener(shell, entry.action);
  return object;
}

// The menu's tabs by the page shown: the feed is Home's; the directory, a store and its rooms are
// Stores'; the profile with the seller's pages and forms below it is Profile's.
void highlightMenuTab(GameObject& menu, const std::vector<GameObject*>& buttons, UIManager& shell) {
  const std::vector<std::pair<Ref<GameObject>, std::string>> tabOfPage = {
      {shell.MainArticlesPageUI, "GoMainArticlesHome"},
      {shell.StoresPageUI, "GoHome"},
      {shell.SearchingPageUI, "GoHome"},
      {shell.ByRoomPageUI, "GoHome"},
      {shell.ArticlesPageUI, "GoHome"},
      {shell.ProfilePageUI, "GoProfile"},
      {shell.SettingsPageUI, "GoProfile"},
      {shell.YourStoresUI, "GoProfile"},
      {shell.YourArticlesUI, "GoProfile"},
      {shell.AddNewStorePageUI, "GoProfile"},
      {shell.AddNewArticlePageUI, "GoProfile"},
  };
  std::vector<std::pair<Ref<GameObject>, int>> tabIndexOfPage;
  auto& highlight = menu.addComponent<ChosenHighlight>();
  highlight.chosenText = theme::kPrimary;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    GameObject& button = *buttons[i];
    std::vector<Graphic*> texts;
    for (std::size_t j = 0; j < button.childCount(); ++j)
      texts.push_back(button.child(j).getComponent<Text>());
    highlight.addOption(nullptr, texts);
    for (const auto& [page, tab] : tabOfPage) {
      if (tab == button.name()) tabIndexOfPage.emplace_back(page, static_cast<int>(i));
    }
  }
  highlight.chosen = [shell = Ref<UIManager>(&shell), tabIndexOfPage]() -> std::optional<int> {
    if (!shell) return std::nullopt;
    for (const auto& [page, tab] : tabIndexOfPage) {
      if (page && page == shell->ActivePageTracker.get()) return tab;
    }
    return std::nullopt;
  };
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
  // Each handler has one button, so that a path such as UIButtomMenu/GoHome names the button the
  // user sees in either mode. The entries that both modes show sit on the menu itself; the
  // groups hold what one mode alone shows (the pages' favourites and Back; the camera view needs
  // nothing more), and the row closes up around what is hidden.
  GameObject& uiGroup = ui.panel("OnUIScene", menu);
  GameObject& arGroup = ui.panel("OnArScene", menu);
  arGroup.setActive(false);
  script.OnUIScene = uiGroup;
  script.OnArScene = arGroup;
  struct Entry {
    MenuButton button;
    GameObject* parent;
  };
  const Entry entries[] = {
      {{"GoMainArticlesHome", "Home", icons::kHome, &UIManager::GoMainArticlesHome}, &menu},
      {{"GoHome", "Stores", icons::kStore, &UIManager::GoHome}, &menu},
      {{"Click_Add_or_Ar", "Room", icons::kViewInAr, &UIManager::Click_Add_or_Ar}, &menu},
      {{"Click_Favorites", "Favourites", icons::kFavorite, &UIManager::Click_Favorites}, &uiGroup},
      {{"GoProfile", "Profile", icons::kPerson, &UIManager::GoProfile}, &menu},
      {{"Click_back", "Back", icons::kArrowBack, &UIManager::Click_back}, &uiGroup},
  };
  auto& row = menu.addComponent<EvenRow>();
  std::vector<GameObject*> buttons;
  for (const Entry& entry : entries) {
    GameObject& button = buildMenuButton(ui, *entry.parent, entry.button, shell);
    row.entries.emplace_back(&button);
    buttons.push_back(&button);
    if (std::string_view(entry.button.handler) == "Click_Add_or_Ar") {
      // Over the camera view it takes the user back to the pages to choose an article.
      auto& mode = button.addComponent<MenuModeCaption>();
      mode.arGroup = arGroup;
      mode.caption = *button.getComponentInChildren<Text>();
      // The icon is the label added last (buildMenuButton).
      mode.icon = button.child(button.childCount() - 1).getComponent<Text>();
      mode.uiCaption = "Room";
      mode.arCaption = "Add Article";
      mode.uiIcon = icons::kViewInAr;
      mode.arIcon = icons::kAdd;
    }
  }
  highlightMenuTab(menu, buttons, shell);
  shell.UIButtomMenu = menu;
}

GameObject& buildToast(UiBuilder& ui, GameObject& canvas, const char* name, Color background,
                       Color textColor) {
  // The toast object stays active so that its routine can run; its message object is what
  // shows and hides.
  GameObject& toast = ui.panel(name, canvas);
  constexpr glm::vec2 kSize(1080.0f - 2.0f * theme::kPageMargin, theme::kToastHeight);
  GameObject& message =
      ui.box("messageObj", toast, glm::vec2(0.5f, 0.0f),
             glm::vec2(0.0f, theme::kMenuHeight + theme::space(3) + kSize.y * 0.5f), kSize);
  ui.fill(message, background, theme::kRadiusLarge, false);
  Text& text = ui.label("txt", message, "", theme::kCaptionSize, textColor);
  text.alignment = TextAlign::MiddleCenter;
  text.gameObject().getComponent<RectTransform>()->setInsetFromEdges(
      theme::space(5), theme::space(5), theme::space(2), theme::space(2));
  auto& component = toast.addComponent<ToastMessage>();
  component.txt = text;
  component.messageObj = message;
  message.setActive(false);
  return toast;
}

// In a window wider than a phone the app is a centred column; the surround fills either side of
// it in a quiet colour and takes the taps that land there.
void buildSurround(UiBuilder& ui, GameObject& canvas) {
  constexpr float kFar = 64.0f;  // column widths: past any window's edge
  struct Side {
    const char* name;
    float from, to;
  };
  for (const Side& side : {Side{"SurroundLeft", -kFar, 0.0f}, Side{"SurroundRight", 1.0f, kFar}}) {
    GameObject& bar = ui.panel(side.name, canvas);
    auto& rect = *bar.getComponent<RectTransform>();
    rect.anchorMin = glm::vec2(side.from, 0.0f);
    rect.anchorMax = glm::vec2(side.to, 1.0f);
    ui.fill(bar, theme::kSurround);
  }
}

GameObject& buildLoadingOverlay(UiBuilder& ui, GameObject& canvas, MyArApi& models) {
  GameObject& overlay = ui.panel("LoadingPageUI", canvas);
  // The scrim catches every touch, so nothing under the overlay can be tapped while it is up.
  ui.fill(overlay, theme::kScrim);
  GameObject& logo = ui.appMark("LoadingLogo", overlay, glm::vec2(0.5f), glm::vec2(0.0f, 80.0f));
  logo.addComponent<LoadingLogoRotator>().speed = 180.0f;
  Slider& bar = ui.slider("loadingBar", overlay, glm::vec2(0.5f), glm::vec2(0.0f, -120.0f),
                          glm::vec2(640.0f, theme::space(3)), theme::kPrimaryTint, theme::kPrimary);
  bar.gameObject().setActive(false);
  // Below the bar, so that it stays put whether the bar shows or not.
  Button& cancel =
      ui.button("Click_CancelDownload", overlay, "Cancel", glm::vec2(0.5f),
                glm::vec2(0.0f, -300.0f), glm::vec2(400.0f, 140.0f), ButtonStyle::Secondary);
  cancel.onClick.addListener(models, &MyArApi::Click_CancelDownload);
  cancel.gameObject().setActive(false);
  auto& script = overlay.addComponent<LoadingPageScript>();
  script.loadingBar = bar;
  script.cancelButton = cancel.gameObject();
  script.modelRequestUnderWay = [dispatcher = Ref<MyArApi>(models)] {
    return dispatcher && dispatcher->requestUnderWay();
  };
  overlay.setActive(false);
  return overlay;
}

}  // namespace

AppScene buildAppScene(Scene& scene, const AppSettings& settings) {
  scene.beginBuild();
  UiBuilder ui(scene);

  // The event system is made first so that taps are turned into clicks before any other update.
  scene.createObject("EventSystem").addComponent<EventSystem>();
  // Made before the shell, so that the shell's own frame rate, set when it starts, is what stays.
  if (settings.framePacer) scene.createObject("FPS_Regulator").addComponent<FPS_Regulator>();

  GameObject& shellObject = scene.createObject("UIManager");
  shellObject.setTag(UIManager::kTag);
  auto& shell = shellObject.addComponent<UIManager>();

  GameObject& apiObject = scene.createObject("MyApi");
  apiObject.setTag(MyApi::kTag);
  auto& api = apiObject.addComponent<MyApi>();
  api.MyReference.endpoint = settings.endpoint;
  api.ErrorImg = makeErrorPicture();
  api.cacheBackdrop = theme::kSurface;

  GameObject& gpsObject = scene.createObject("GPS");
  gpsObject.setTag(GPSScript::kTag);
  gpsObject.addComponent<GPSScript>().uim = shell;

  MyArApi& models = buildContentObjects(scene, api);
  const ArObjects ar = buildArObjects(scene, models);
  const ArPlacementObjects placement = buildArPlacementObjects(scene, ar, models);
  shell.ArSessionObject = ar.session;
  shell.ArSessionOriginObject = ar.origin;
  shell.ArSceneObjects = ar.sceneObjects;
  VRObjectController& viewer = buildViewerObjects(scene, *models.VrSceneHolder);
  viewer.ArCamera = ar.camera;
  shell.VrScene = viewer;

  GameObject& canvas = scene.createObject("Canvas");
  canvas.setLayer(scene.layers().layerOf("UI"));
  canvas.addComponent<RectTransform>();
  canvas.addComponent<Canvas>().fit = ScreenFit::PortraitColumn;

  GameObject& holder = ui.panel("UIPagesHolder", canvas);
  shell.UIPagesHolder = holder;
  PageContext pageContext{scene, ui, shell, api, settings};
  buildPages(pageContext, holder);
  buildBottomMenu(ui, canvas, shell);

  GameObject& selectionTools = ui.panel("SelectionToolsPageUI", canvas);
  buildSelectionToolsPage(ui, selectionTools, shell, models, api, *ar.camera).osam =
      placement.selection;
  selectionTools.setActive(false);
  shell.SelectionToolsPageUI = selectionTools;
  GameObject& viewerTools = ui.panel("VrSceneToolsPageUI", canvas);
  buildViewerToolsPage(ui, viewerTools, shell, *models.VrSceneHolder);
  // The hint is the highest of the page's bottom UI: the viewer keeps the model's foot above it.
  if (viewer.camera) {
    if (auto* framing = viewer.camera->gameObject().getComponent<ViewerFraming>()) {
      for (std::size_t i = 0; i < viewerTools.childCount(); ++i) {
        if (viewerTools.child(i).name() == "Hint") {
          framing->bottomUi = viewerTools.child(i).getComponent<RectTransform>();
        }
      }
    }
  }
  viewerTools.setActive(false);
  shell.VrSceneToolsPageUI = viewerTools;

  shell.LoadingPageUI = buildLoadingOverlay(ui, canvas, models);
  shell.GreenToastMessageUI =
      buildToast(ui, canvas, "GreenToastMessageUI", theme::kGreenToast, theme::kOnGreenToast);
  shell.ToastMessageUI = buildToast(ui, canvas, "ToastMessageUI", theme::kToast, theme::kOnToast);
  buildSurround(ui, canvas);

  scene.endBuild();
  GameObject* turntable = scene.findByName("Turntable");
  return AppScene{shell,
                  api,
                  canvas,
                  models,
                  ar.camera,
                  turntable ? turntable->getComponent<TurntableShowcase>() : nullptr,
                  ar.planeManager,
                  ar.cameraControls,
                  placement.selection};
}

}  // namespace habitaro
