#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ref.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace habitaro {

class YourArticlesPageScript;

// One article of the seller's articles page: shows the record and offers its deletion.
class YourArticleObject : public Component {
 public:
  Ref<YourArticlesPageScript> yaps;
  Ref<Text> articleName;
  Ref<Text> articlePrice;
  Ref<RawImage> articleImage;
  std::string id;
  JsonValue articleProperties;

  // The item's delete button: makes this item the page's pending deletion and asks for
  // confirmation.
  void Click_deleteArticle();

  // A destroyed item lets go of its record at once (not when the scene frees its memory at the
  // end of the frame), so that the answer it came from can go and leave its parser to the next.
  void onDestroy() override { articleProperties = {}; }

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
