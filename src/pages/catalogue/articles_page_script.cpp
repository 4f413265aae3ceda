/*
 * Fills the room list from an array of article records, one item per showable record. A render
 * empties the list, decides on the "no articles" text, then adds the items one by one. Each item
 * receives its own copy of the record's data for the later tap, which reports back through
 * SetActiveArticle.
 */
#include "pages/catalogue/articles_page_script.h"

#include "pages/list_items.h"

#include <optional>

#include "backend/my_api.h"
#include "pages/catalogue/article_object.h"
#include "pages/catalogue/room_item_texts.h"
#include "platform/scene.h"
#include "platform/ui/raw_image.h"
#include "shell/ui_manager.h"

namespace habitaro {

void ArticlesPageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

void ArticlesPageScript::renderArticles(const JsonValue& articles) {
  ClearAllArticles();
  // Depends on the records received, not on the items added: two records that both lack a price
  // leave the text hidden. The store page turns such a reply away before it gets here.
  if (NoArticlesText) NoArticlesText->setActive(articles.size() == 0);
  // A record that cannot be shown is left out; the shopper still reaches the others.
  for (const JsonValue& article : articles.elements())
    AddArticle(article);
}

void ArticlesPageScript::ClearAllArticles() {
  if (!ContentHolderUI) return;
  destroyAllChildren(scene(), *ContentHolderUI);
}

bool ArticlesPageScript::AddArticle(const JsonValue& article) {
  // The texts are read before the template is instantiated, so a rejected record leaves no
  // half-filled item in the list.
  const std::optional<ArticleItemTexts> texts = readArticleItemTexts(scene().log(), article);
  if (!texts) return false;
  if (!ArticleButton || !ContentHolderUI) return false;
  GameObject& item = instantiateListItem(scene(), *ArticleButton, *ContentHolderUI.get());
  scene().log().info("art:" + article.jsonText());
  const std::vector<Text*> labels = roomItemTexts(item);
  if (labels.size() > 0) labels[0]->text = texts->name;
  // The price and suffix are simply joined: "250" and "DH" give "250DH".
  if (labels.size() > 1) labels[1]->text = texts->price + currency;
  if (auto* picture = item.getComponentInChildren<RawImage>(true); picture && api) {
    showRecordPicture(*this, *api, *picture, article["imageArticle"].at(0).text());
  }
  if (auto* object = item.getComponent<ArticleObject>()) {
    object->ArticleProperties = article;
    object->id = texts->id;
  }
  return true;
}

void ArticlesPageScript::SetActiveArticle(ArticleObject& article) {
  activeArticle = &article;
}

void ArticlesPageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  ArticleButton.remap(remap);
  ContentHolderUI.remap(remap);
  NoArticlesText.remap(remap);
  activeArticle.remap(remap);
}

}  // namespace habitaro
