/*
 * Turns a tap on a list item into an opened article page. The item hands itself to the room list
 * as the active article, has the shell switch pages, then passes its stored record to the page for
 * rendering. A missing list component skips only the first step.
 */
#include "pages/catalogue/article_object.h"

#include "backend/my_api.h"
#include "pages/catalogue/article_page_script.h"
#include "pages/catalogue/articles_page_script.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {

void ArticleObject::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

void ArticleObject::Click_Article_Button() {
  if (!uim) return;
  auto* list =
      uim->ArticlesPageUI ? uim->ArticlesPageUI->getComponent<ArticlesPageScript>() : nullptr;
  if (list) list->SetActiveArticle(*this);
  uim->SetActivePageTo(uim->ArticlePageUI.get(), true, true, true);
  auto* page = uim->ArticlePageUI ? uim->ArticlePageUI->getComponent<ArticlePageScript>() : nullptr;
  if (page) page->renderArticle(ArticleProperties);
}

void ArticleObject::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
}

}  // namespace habitaro
