/*
 * Fills the article page from one record and starts the two requests a user can make from it: the
 * 3D model and the owner store. renderArticle keeps the record in activeArticle, and both click
 * handlers read it there, so it has to run before them. The store request is asynchronous:
 * Click_GoToOwnerStore switches the loading overlay on and puts the store's id into ownerStore;
 * WhenGotStoreData switches the overlay off, checks the record, opens the store page and lets
 * showOwnerStore hand ownerStore to it.
 */
#include "pages/catalogue/article_page_script.h"

#include "pages/list_items.h"

#include "backend/my_api.h"
#include "pages/catalogue/article_object.h"
#include "pages/catalogue/articles_page_script.h"
#include "pages/catalogue/by_rooms_page_script.h"
#include "pages/catalogue/store_object.h"
#include "platform/scene.h"
#include "platform/text/uri.h"
#include "platform/ui/raw_image.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr const char* kNo3dToast = "This article doesn't support 3D, please try again later.";
constexpr const char* kStoreErrorToast = "Internet connection error, please try again";

}  // namespace

void ArticlePageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

// Read at each call from the room articles page's own component, so that both pages show one
// currency text. Without the shell, that page or its component, the price stands alone.
std::string ArticlePageScript::currencySuffix() const {
  const auto* list = uim && uim->ArticlesPageUI
                         ? uim->ArticlesPageUI->getComponent<ArticlesPageScript>()
                         : nullptr;
  return list ? list->currency : std::string();
}

void ArticlePageScript::renderArticle(const JsonValue& article) {
  scene().log().info("i got this as an article:" + article.jsonText());
  activeArticle = article;
  // Has to come before the AddImage loop: it destroys every child the holder has at that moment,
  // so after the loop it would take the new pictures too.
  ClearAllImages();
  const JsonValue pictures = article["imageArticle"];
  // A record without the array is logged but not refused: its texts are still shown below.
  if (!pictures.isArray()) {
    scene().log().warning("The article has no \"imageArticle\" array: " + article.jsonText());
  }
  for (const JsonValue& picture : pictures.elements())
    AddImage(picture);
  if (nameText) nameText->text = article["name"].text().value_or("");
  // A price of "250" with the suffix "DH" is shown as "250DH".
  if (priceText) priceText->text = article["price"].text().value_or("") + currencySuffix();
  if (descriptionText) descriptionText->text = article["description"].text().value_or("");
}

void ArticlePageScript::ClearAllImages() {
  if (!ContentHolderUI) return;
  // Counting up works because destroyed children keep their places until the end of the frame; if
  // they left at once, every second one would be skipped.
  for (std::size_t i = 0; i < ContentHolderUI->childCount(); ++i) {
    scene().destroy(ContentHolderUI->child(i));
  }
}

void ArticlePageScript::AddImage(const JsonValue& img) {
  if (!ImageHolder || !ContentHolderUI) return;
  GameObject& item = instantiateListItem(scene(), *ImageHolder, *ContentHolderUI.get());
  scene().log().info("img:" + img.jsonText());
  auto* picture = item.getComponentInChildren<RawImage>();
  if (!picture) return;
  if (api) showRecordPicture(*this, *api, *picture, img.text());
}

void ArticlePageScript::Click_addArticleToScene(int VrOrAr) {
  const std::string url = activeArticle["ArArticle"].text().value_or("");
  scene().log().info("Ar article url: " + url);
  // Tested before the mode changes, so that an article without a usable model link leaves the user
  // on this page with the toast.
  if (!isWellFormedAbsoluteUri(url)) {
    if (uim) uim->ToastMessage(kNo3dToast, 3.0f);
    return;
  }
  // The mode changes before the model is asked for, so that its progress shows over the camera
  // view or the viewer.
  if (uim && VrOrAr == 2) uim->GoToVrScene();
  if (uim && VrOrAr == 1) {
    uim->SwitchBackAndToAr(false);
    uim->GreenToastMessage("Activating camera...", 0.1f);
  }
  // Reached for any VrOrAr; a value other than 1 or 2 loads the model without a mode change. The
  // branch below has to switch the overlay off itself, since no load starts after it.
  if (uim) uim->LoadingOn();
  if (!api || !api->arapi) {
    scene().log().error("ArticlePageScript: MyApi has no arapi to load the model with");
    if (uim) uim->LoadingOff();
    return;
  }
  api->arapi->loadArArticle(url);
}

void ArticlePageScript::Click_GoToOwnerStore() {
  if (uim) uim->LoadingOn();
  scene().log().info(activeArticle.jsonText());
  const JsonValue owner = activeArticle["StoreOwner"];
  const std::optional<std::string> storeId = owner["id"].text();
  if (!storeId || !ownerStore || !api) {
    if (uim) uim->LoadingOff();
    // A missing "StoreOwner" leaves storeId empty as well, so the object is tested first to log
    // the nearer cause.
    const char* why = !owner.isObject() ? "the article has no \"StoreOwner\" object"
                      : !storeId        ? "the article's \"StoreOwner\" has no \"id\" text"
                                        : "the page has no owner store item or backend client";
    scene().log().info(std::string("Going back to previous page.") + why);
    if (uim) {
      uim->BackToPreviousPage(false);
      uim->BackToPreviousPage(false);
    }
    return;
  }
  // Set before the request because the store page's room queries send this id; StoreProperties
  // waits for the reply.
  ownerStore->id = *storeId;
  // The reply may come after this page is gone, so the callback holds a Ref and tests it instead
  // of capturing a bare pointer.
  api->GetOneStore(*storeId, [page = Ref<ArticlePageScript>(this)](const std::string& response) {
    if (page) page->WhenGotStoreData(response);
  });
}

void ArticlePageScript::WhenGotStoreData(const std::string& jsonString) {
  if (uim) uim->LoadingOff();
  std::string parseError;
  const JsonValue response = parseAnswer(api.get(), jsonString, &parseError);
  const JsonValue store = response["data"]["OneStore"].at(0);
  // The first test that fails gives the log its cause, while the user gets the same toast for all
  // of them. The page changes only when every test has passed, so a bad record leaves the article
  // on screen.
  std::string failure;
  if (!response.present()) {
    failure = "the store response is not JSON: " + parseError;
  } else if (!store.isObject()) {
    failure = "the store response has no data.OneStore record";
  } else if (!store["id"].text() || !store["name"].text()) {
    // A store page without its name, asking for the rooms of no store, would show blank.
    failure = "the store record has no \"id\" and \"name\" texts: " + store.jsonText();
  } else if (!ownerStore) {
    failure = "the page has no owner store item";
  } else if (!uim || !uim->ByRoomPageUI) {
    failure = "there is no store page";
  }
  if (failure.empty()) {
    // The record goes in first because setActiveStore renders from StoreProperties at once.
    // showOwnerStore can still fail after the page has opened, so its result joins the same
    // report.
    ownerStore->StoreProperties = store;
    uim->SetActivePageTo(uim->ByRoomPageUI.get(), true, true, true);
    failure = showOwnerStore();
  }
  if (!failure.empty()) {
    scene().log().error(failure);
    if (uim) uim->ToastMessage(kStoreErrorToast, 3.0f);
  }
}

void ArticlePageScript::GetStoreOfIdAndShowStorePage(const std::string&) {
  if (!uim || !uim->ByRoomPageUI) return;
  uim->SetActivePageTo(uim->ByRoomPageUI.get(), true, true, true);
  showOwnerStore();
}

std::string ArticlePageScript::showOwnerStore() {
  auto* storePage =
      uim && uim->ByRoomPageUI ? uim->ByRoomPageUI->getComponent<ByRoomsPageScript>() : nullptr;
  if (!storePage) return "the store page has no store page component";
  if (!ownerStore) return "the page has no owner store item";
  storePage->setActiveStore(*ownerStore);
  return {};
}

// Lists every Ref field of the class; a new one has to be added here to be remapped. activeArticle
// is plain data and needs no entry.
void ArticlePageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  ImageHolder.remap(remap);
  ContentHolderUI.remap(remap);
  nameText.remap(remap);
  priceText.remap(remap);
  descriptionText.remap(remap);
  ownerStore.remap(remap);
}

}  // namespace habitaro
