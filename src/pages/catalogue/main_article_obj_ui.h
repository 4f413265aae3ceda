#pragma once

#include "pages/catalogue/article_object.h"
#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace habitaro {

// The widgets of one feed item, on the feed's item template.
class MainArticleObjUI : public Component {
 public:
  Ref<Text> price;
  Ref<Text> currency;  // the template's own text; the feed never writes it
  Ref<Text> ArticleName;
  Ref<RawImage> image;
  Ref<ArticleObject> ArticleData;

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
