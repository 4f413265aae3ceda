/*
 * Shows one store's articles from records already in memory, and runs the deletion of one of them.
 * setStoreAndRenderItsArticles keeps the store and passes its records to renderYourArticles, which
 * empties the list and adds an item for each readable record. A deletion spans several calls:
 * ToDeleteArticle holds the pending item, the confirmation sends its id through the api, and the
 * answer arrives in WhenArticleDeleteReturn, which on success removes that single item without
 * rendering the list again.
 */
#include "pages/seller/your_articles_page_script.h"

#include "pages/list_items.h"

#include "backend/my_api.h"
#include "pages/catalogue/store_object.h"
#include "pages/seller/add_new_article_page_script.h"
#include "pages/seller/your_article_object.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr const char* kDeleted = "Article deleted successfuly!";
constexpr const char* kNotDeleted = "Error deleting the article! please try again.";

}  // namespace

void YourArticlesPageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

void YourArticlesPageScript::setStoreAndRenderItsArticles(StoreObject& store) {
  activeStoreObject = &store;
  StoreArticles = store.StoreProperties["articlesSet"];
  renderYourArticles(StoreArticles);
}

bool YourArticlesPageScript::renderYourArticles(const JsonValue& myArticles) {
  if (noArticleFound) noArticleFound->setActive(myArticles.size() == 0);
  ClearAllArticles();
  // A record that cannot be shown is left out; the seller still reaches the others.
  bool allShown = true;
  for (const JsonValue& article : myArticles.elements()) {
    scene().log().info("rendering My article: " + article.jsonText());
    // The call stands left of && so that it runs for each record: with allShown first, one failure
    // would short-circuit the rest and their items would be missing. For results true, false, true
    // all three calls are made and the method returns false.
    allShown = AddYourArticle(article) && allShown;
  }
  return allShown;
}

bool YourArticlesPageScript::AddYourArticle(const JsonValue& article) {
  // The texts are read before anything is instantiated, so an unreadable record leaves no
  // half-filled item in the list.
  const std::optional<ArticleItemTexts> texts = readArticleItemTexts(scene().log(), article);
  if (!texts) return false;
  if (!YourArticleButton || !ContentHolderUI) return false;
  GameObject& item = instantiateListItem(scene(), *YourArticleButton, *ContentHolderUI.get());
  auto* object = item.getComponent<YourArticleObject>();
  if (!object) return false;
  object->articleProperties = article;
  object->id = texts->id;
  if (RawImage* picture = object->articleImage.get()) {
    if (api) showRecordPicture(*this, *api, *picture, article["imageArticle"].at(0).text());
  }
  if (object->articleName) object->articleName->text = texts->name;
  if (object->articlePrice) object->articlePrice->text = texts->price;
  return true;
}

void YourArticlesPageScript::ClearAllArticles() {
  if (!ContentHolderUI) return;
  destroyAllChildren(scene(), *ContentHolderUI);
}

void YourArticlesPageScript::Click_CancelDeleteAcrticle() {
  if (DeleteConfirmationPopUp) DeleteConfirmationPopUp->setActive(false);
  ToDeleteArticle = nullptr;
}

void YourArticlesPageScript::Click_deleteArticleConfirmation() {
  YourArticleObject* pending = ToDeleteArticle.get();
  // This guard comes before LoadingOn because without a request no answer would arrive to call
  // LoadingOff.
  if (!pending || !uim || !api) return;
  uim->LoadingOn();
  api->DeleteMyArticle(pending->id,
                       [page = Ref<YourArticlesPageScript>(this)](const std::string& response) {
                         // The page may be destroyed before the answer comes; the captured Ref is
                         // tested so that a late answer is then dropped.
                         if (page) page->WhenArticleDeleteReturn(response);
                       });
}

void YourArticlesPageScript::WhenArticleDeleteReturn(const std::string& jsonString) {
  if (uim) uim->LoadingOff();
  std::string error;
  const JsonValue reply = parseAnswer(api.get(), jsonString, &error);
  const std::optional<bool> ok = reply["data"]["DeletArticle"]["ok"].boolean();
  // There are three outcomes: true, false, and empty when no boolean could be read. Empty compares
  // unequal to true, so it shares the failure branch with a refusal, where the empty case is also
  // logged.
  if (ok == true) {
    if (uim) uim->GreenToastMessage(kDeleted, 3.0f);
    if (YourArticleObject* deleted = ToDeleteArticle.get()) {
      scene().destroyImmediate(deleted->gameObject());
    }
    ToDeleteArticle = nullptr;
  } else {
    if (!ok) {
      scene().log().error(
          "The article deletion reply holds no data.DeletArticle.ok: " +
          (reply.present() ? reply.jsonText() : "unreadable reply (" + error + ")"));
    }
    if (uim) uim->ToastMessage(kNotDeleted, 3.0f);
  }
  if (DeleteConfirmationPopUp) DeleteConfirmationPopUp->setActive(false);
}

void YourArticlesPageScript::Click_Add_New_Article() {
  if (!uim) return;
  uim->SetActivePageTo(uim->AddNewArticlePageUI.get(), true, true, true);
  auto* form = uim->AddNewArticlePageUI
                   ? uim->AddNewArticlePageUI->getComponent<AddNewArticlePageScript>()
                   : nullptr;
  if (form) form->activeStoreObject = activeStoreObject;
}

// Covers each Ref member of the class; a newly added one needs its own line here, or it is left
// out of the remapping.
void YourArticlesPageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  ToDeleteArticle.remap(remap);
  DeleteConfirmationPopUp.remap(remap);
  YourArticleButton.remap(remap);
  ContentHolderUI.remap(remap);
  noArticleFound.remap(remap);
  activeStoreObject.remap(remap);
}

}  // namespace habitaro
