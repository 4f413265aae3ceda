#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ref.h"

namespace habitaro {

class ArticleObject;
class MyApi;
class UIManager;

// The articles of one room of a store, one item an article built from the ArticleButton template
// (the name as its first text, the price and currency as its second, a raw image for the first
// picture, an ArticleObject whose tap opens the article page). Rebuilt from scratch at each
// render; NoArticlesText is shown only when the room has no article.
class ArticlesPageScript : public Component {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<GameObject> ArticleButton;
  Ref<GameObject> ContentHolderUI;
  Ref<GameObject> NoArticlesText;
  // Appended to every price with no blank between them; the article page uses the same text.
  std::string currency = "DH";
  Ref<ArticleObject> activeArticle;

  // Finds the shell and the backend client by their tags.
  void awake() override;

  // Rebuilds the list from an array of Article records.
  void renderArticles(const JsonValue& articles);
  void ClearAllArticles();
  // False, with nothing added, when the record lacks its "id", "name" or "price" text. A record
  // without a first picture URL shows the error picture.
  bool AddArticle(const JsonValue& article);
  void SetActiveArticle(ArticleObject& article);

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
