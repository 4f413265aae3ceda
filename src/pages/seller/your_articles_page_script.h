#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ref.h"

namespace habitaro {

class MyApi;
class StoreObject;
class UIManager;
class YourArticleObject;

// The articles page of one of the seller's stores: lists the store's articles from the stores
// reply the profile page fetched (no request of its own), and deletes an article after the seller
// confirmed it in the pop-up.
//
// Deletion is idle (ToDeleteArticle none, pop-up hidden) or pending (ToDeleteArticle set, pop-up
// shown). A refused or failed deletion hides the pop-up but keeps the item pending.
class YourArticlesPageScript : public Component {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<YourArticleObject> ToDeleteArticle;
  Ref<GameObject> DeleteConfirmationPopUp;
  Ref<GameObject> YourArticleButton;
  Ref<GameObject> ContentHolderUI;
  Ref<GameObject> noArticleFound;
  Ref<StoreObject> activeStoreObject;
  JsonValue StoreArticles;

  // Finds the shell and the backend client by their tags.
  void awake() override;

  // Shows the articles of `store` (the page itself was opened by the caller).
  void setStoreAndRenderItsArticles(StoreObject& store);
  // Rebuilds the list from an array of Article records. False when a record could not be shown;
  // the items added before it stay.
  bool renderYourArticles(const JsonValue& myArticles);
  // Adds one item for an Article record; false, with nothing added, when the record lacks its
  // "id", "name" or "price" text.
  bool AddYourArticle(const JsonValue& article);
  void ClearAllArticles();

  void Click_CancelDeleteAcrticle();
  void Click_deleteArticleConfirmation();
  void WhenArticleDeleteReturn(const std::string& jsonString);
  void Click_Add_New_Article();

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
