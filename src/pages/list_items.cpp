/*
 * Builds, fills and clears the items of record lists. A caller empties the holder, makes an item
 * per record with instantiateListItem and then fills it; fillStoreItem leaves the picture to
 * showRecordPicture, which either starts a load or sets the error picture.
 */
#include "pages/list_items.h"

#include "pages/catalogue/store_object.h"
#include "platform/scene.h"
#include "platform/ui/text.h"

namespace habitaro {

GameObject& instantiateListItem(Scene& scene, const GameObject& itemTemplate, GameObject& holder) {
  GameObject& item = scene.instantiate(itemTemplate, &holder, false);
  item.setActive(true);
  item.transform().setLocalScale(glm::vec3(1.0f, 1.0f, 0.0f));
  item.transform().setLocalPosition(glm::vec3(0.0f));
  return item;
}

std::optional<ArticleItemTexts> readArticleItemTexts(Log& log, const JsonValue& article) {
  std::optional<std::string> id = article["id"].text();
  const std::optional<std::string_view> name = article["name"].textView();
  std::optional<std::string> price = article["price"].text();
  if (!id || !name || !price) {
    log.warning("An article record without its id, name or price text: " + article.jsonText());
    return std::nullopt;
  }
  // The id and price are moved out only after the test above has found all three texts present.
  return ArticleItemTexts{std::move(*id), Text::shownPart(*name), std::move(*price)};
}

void destroyAllChildren(Scene& scene, GameObject& holder) {
  // The count is read anew each round, so the loop ends only because destroyImmediate takes the
  // child out of the holder at once; a deferred removal would keep it running forever.
  while (holder.childCount() > 0)
    scene.destroyImmediate(holder.child(holder.childCount() - 1));
}

void showRecordPicture(Component& caller, MyApi& api, RawImage& picture,
                       const std::optional<std::string>& url) {
  if (url && !url->empty()) {
    caller.startRoutine(api.GetImageForObject(&picture, *url, 0));
  } else {
    picture.texture = api.ErrorImg;
  }
}

void fillStoreItem(Component& caller, MyApi* api, GameObject& item, const JsonValue& store,
                   const std::string& name, const std::string& id,
                   const std::optional<std::string>& pictureUrl) {
  if (item.childCount() > 0) {
    if (auto* label = item.child(0).getComponent<Text>()) label->text = name;
  }
  if (auto* picture = item.getComponentInChildren<RawImage>(true); picture && api) {
    showRecordPicture(caller, *api, *picture, pictureUrl);
  }
  if (auto* storeObject = item.getComponent<StoreObject>()) {
    storeObject->StoreProperties = store;
    storeObject->id = id;
  }
}

}  // namespace habitaro
