/*
 * Passes an entity remap on to every reference the item's widget component holds; a new Ref member
 * needs its own line here.
 */
#include "pages/catalogue/main_article_obj_ui.h"

namespace habitaro {

void MainArticleObjUI::remapRefs(const EntityRemap& remap) {
  price.remap(remap);
  currency.remap(remap);
  ArticleName.remap(remap);
  image.remap(remap);
  ArticleData.remap(remap);
}

}  // namespace habitaro
