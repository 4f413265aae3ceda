/*
 * Builds the page that lists a store's articles, with an inactive row as the template and an
 * inactive dialog for confirming a deletion. Deleting is wired in two stages: the row's Delete
 * button calls the row's YourArticleObject, while the dialog's two buttons call the page's
 * YourArticlesPageScript. The script is created first, since the row and the dialog both need it,
 * and it receives the template, the list, the empty note and the dialog through its fields.
 */
#include "pages/seller/your_article_object.h"
#include "pages/seller/your_articles_page_script.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {
namespace {

// Used both for the template and as the list's cell size, so the two stay equal.
constexpr glm::vec2 kRow(1000.0f, 220.0f);

// One article: picture, name and price, and its delete button.
GameObject& buildArticleItemTemplate(UiBuilder& ui, GameObject& page,
                                     YourArticlesPageScript& script) {
  GameObject& item = ui.box("YourArticleButton", page, glm::vec2(0.5f), glm::vec2(0.0f), kRow);
  ui.fill(item, theme::kSurface, theme::kRadiusLarge, false);
  auto& article = item.addComponent<YourArticleObject>();
  // Gives the row a way back to the page's script, which owns the dialog and the list.
  article.yaps = script;
  // Across the 1000 wide row the picture covers 20 to 200, the texts 236 to 756 and the Delete
  // button 770 to 970. Widening one of them means moving its neighbours.
  article.articleImage = ui.rawImage("articleImage", item, glm::vec2(0.0f, 0.5f),
                                     glm::vec2(110.0f, 0.0f), glm::vec2(180.0f, 180.0f));
  article.articleName =
      ui.text("articleName", item, "", glm::vec2(0.0f, 0.5f), glm::vec2(496.0f, 40.0f),
              glm::vec2(520.0f, 80.0f), theme::kBodySize, theme::kText);
  article.articlePrice =
      ui.text("articlePrice", item, "", glm::vec2(0.0f, 0.5f), glm::vec2(496.0f, -45.0f),
              glm::vec2(520.0f, 70.0f), theme::kBodySize, theme::kPrimary);
  ui.button("Click_deleteArticle", item, "Delete", glm::vec2(1.0f, 0.5f), glm::vec2(-130.0f, 0.0f),
            glm::vec2(200.0f, 110.0f), ButtonStyle::Danger)
      .onClick.addListener(article, &YourArticleObject::Click_deleteArticle);
  // The template itself must not show as an empty row; a copy has to be made active to be seen.
  item.setActive(false);
  return item;
}

// Asks before an article is deleted; the scrim keeps the list below from being tapped.
GameObject& buildDeleteConfirmation(UiBuilder& ui, GameObject& page,
                                    YourArticlesPageScript& script) {
  GameObject& popUp = ui.panel("DeleteConfirmationPopUp", page);
  ui.fill(popUp, theme::kScrim);
  GameObject& dialog =
      ui.box("Dialog", popUp, glm::vec2(0.5f), glm::vec2(0.0f, 100.0f), glm::vec2(900.0f, 460.0f));
  ui.fill(dialog, theme::kSurface, 36.0f);
  ui.text("Question", dialog, "Delete this article? This cannot be undone.", glm::vec2(0.5f, 1.0f),
          glm::vec2(0.0f, -110.0f), glm::vec2(800.0f, 140.0f), theme::kBodySize, theme::kText,
          TextAlign::MiddleCenter);
  // The buttons are 380 wide and centred 210 to either side of the middle, which leaves 40 between
  // them and 50 to each edge of the 900 wide dialog.
  ui.button("Click_CancelDeleteAcrticle", dialog, "Cancel", glm::vec2(0.5f, 0.0f),
            glm::vec2(-210.0f, 110.0f), glm::vec2(380.0f, 120.0f), ButtonStyle::Secondary)
      .onClick.addListener(script, &YourArticlesPageScript::Click_CancelDeleteAcrticle);
  ui.button("Click_deleteArticleConfirmation", dialog, "Delete", glm::vec2(0.5f, 0.0f),
            glm::vec2(210.0f, 110.0f), glm::vec2(380.0f, 120.0f), ButtonStyle::Danger)
      .onClick.addListener(script, &YourArticlesPageScript::Click_deleteArticleConfirmation);
  // Hidden until asked for; left active, its scrim would cover the page from the start.
  popUp.setActive(false);
  return popUp;
}

}  // namespace

// The articles of one of the seller's stores: a one-column list, the note for a store without
// articles, the new-article button and the delete confirmation over everything.
void buildYourArticlesPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<YourArticlesPageScript>();

  ui.text("Title", page, "Your articles", glm::vec2(0.0f, 1.0f), glm::vec2(330.0f, -110.0f),
          glm::vec2(580.0f, 120.0f), theme::kTitleSize, theme::kText);
  ui.button("Click_Add_New_Article", page, "New article", glm::vec2(1.0f, 1.0f),
            glm::vec2(-200.0f, -110.0f), glm::vec2(320.0f, 110.0f), ButtonStyle::Primary)
      .onClick.addListener(script, &YourArticlesPageScript::Click_Add_New_Article);

  script.YourArticleButton = buildArticleItemTemplate(ui, page, script);
  Text& empty = ui.text("noArticleFound", page, "This store has no articles yet.",
                        glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -400.0f), glm::vec2(900.0f, 120.0f),
                        theme::kBodySize, theme::kMutedText, TextAlign::MiddleCenter);
  // Starts hidden, so the page doesn't claim that a store is empty before its articles are known.
  empty.gameObject().setActive(false);
  script.noArticleFound = empty.gameObject();

  script.ContentHolderUI =
      ui.gridList("YourArticlesList", page, kRow, 220.0f, 1, glm::vec2(0.0f, 30.0f));

  // Built after the title, the button and the list, as it has to lie over them.
  script.DeleteConfirmationPopUp = buildDeleteConfirmation(ui, page, script);
}

}  // namespace habitaro
