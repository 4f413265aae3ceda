#include "pages/catalogue/article_object.h"
#include "pages/catalogue/articles_page_script.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {
namespace {

constexpr glm::vec2 kCell{480.0f, 600.0f};

// The item template: the article's picture, then its name and its price as the first and second
// texts, and the ArticleObject that the tap reaches. Kept inactive on the page.
GameObject& buildArticleButton(UiBuilder& ui, GameObject& page) {
  GameObject& item = ui.card("ArticleButton", page, glm::vec2(0.5f), glm::vec2(0.0f), kCell);
  ui.rawImage("image", item, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -210.0f),
              glm::vec2(440.0f, 400.0f));
  Text& name = ui.label("name", item, "", theme::kBodySize, theme::kText);
  name.gameObject().getComponent<RectTransform>()->setInsetFromEdges(20.0f, 20.0f, 420.0f, 90.0f);
  Text& price = ui.label("price", item, "", theme::kBodySize, theme::kPrimary);
  price.alignment = TextAlign::UpperRight;
  price.gameObject().getComponent<RectTransform>()->setInsetFromEdges(20.0f, 24.0f, 510.0f, 0.0f);
  auto& article = item.addComponent<ArticleObject>();
  item.addComponent<Button>().onClick.addListener(article, &ArticleObject::Click_Article_Button);
  item.setActive(false);
  return item;
}

}  // namespace

// The articles of one room of a store, in a two-column grid, with a note for an empty room.
void buildArticlesPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<ArticlesPageScript>();

  ui.titleBar(page, "Articles", 48.0f);

  GameObject& holder = ui.gridList("ArticlesList", page, kCell);

  GameObject& note = ui.text("NoArticlesText", page, "This room has no articles yet.",
                             glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(984.0f, 120.0f),
                             theme::kBodySize, theme::kMutedText, TextAlign::MiddleCenter)
                         .gameObject();
  note.setActive(false);

  script.ArticleButton = buildArticleButton(ui, page);
  script.ContentHolderUI = holder;
  script.NoArticlesText = note;
}

}  // namespace habitaro
