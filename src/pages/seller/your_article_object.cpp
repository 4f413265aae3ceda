/*
 * Hands a tap on an article's delete button to the page that lists it, which does the deleting.
 */
#include "pages/seller/your_article_object.h"

#include "pages/seller/your_articles_page_script.h"
#include "platform/scene.h"

namespace habitaro {

void YourArticleObject::Click_deleteArticle() {
  scene().log().info("id:" + id);
  YourArticlesPageScript* page = yaps.get();
  if (!page) return;
  // Set before the pop-up shows, because the confirmation handler does nothing without a pending
  // item.
  page->ToDeleteArticle = this;
  if (page->DeleteConfirmationPopUp) page->DeleteConfirmationPopUp->setActive(true);
}

void YourArticleObject::remapRefs(const EntityRemap& remap) {
  yaps.remap(remap);
  articleName.remap(remap);
  articlePrice.remap(remap);
  articleImage.remap(remap);
}

}  // namespace habitaro
