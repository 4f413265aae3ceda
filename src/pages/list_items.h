#pragma once

// The steps every list of records takes with its items: copies of a template under a holder,
// emptied completely before each rebuild, and pictures shown through the backend's cache.

#include <optional>
#include <string>

#include "backend/my_api.h"
#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/log.h"
#include "platform/ui/raw_image.h"

namespace habitaro {

// A copy of `itemTemplate` as the last child of `holder`: active, at the holder's origin, with
// the scale (1, 1, 0) every list item is given.
GameObject& instantiateListItem(Scene& scene, const GameObject& itemTemplate, GameObject& holder);

// The texts an article item cannot do without. A record missing one of them (as JSON text) is
// left out of a list with a warning, so the rest of the list still shows.
struct ArticleItemTexts {
  std::string id;
  std::string name;
  std::string price;
};
std::optional<ArticleItemTexts> readArticleItemTexts(Log& log, const JsonValue& article);

// Removes every child of `holder` at once.
void destroyAllChildren(Scene& scene, GameObject& holder);

// The picture at `url` in `picture`, loaded as a routine of `caller`; a record without a picture
// URL (none, or empty) shows the error picture at once instead of asking for nothing.
void showRecordPicture(Component& caller, MyApi& api, RawImage& picture,
                       const std::optional<std::string>& url);

// A store item of a list: the name on its first child's text, the picture in its first raw image
// (when there is a backend client to load it), and the record and id on its StoreObject, which
// the item's tap hands on.
void fillStoreItem(Component& caller, MyApi* api, GameObject& item, const JsonValue& store,
                   const std::string& name, const std::string& id,
                   const std::optional<std::string>& pictureUrl);

}  // namespace habitaro
