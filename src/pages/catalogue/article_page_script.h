#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/ui/text.h"

namespace habitaro {

class MyApi;
class StoreObject;
class UIManager;

// The article page: the pictures of one article in a row, its name, its price with the currency
// suffix and its description; from here the user asks for the article's 3D model or opens the
// page of the store that sells it.
class ArticlePageScript : public Component {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  JsonValue activeArticle;
  Ref<GameObject> ImageHolder;
  Ref<GameObject> ContentHolderUI;
  Ref<Text> nameText;
  Ref<Text> priceText;
  Ref<Text> descriptionText;
  Ref<StoreObject> ownerStore;

  // Finds the shell and the backend client by their tags.
  void awake() override;

  // Shows `article`: its pictures in array order, then its texts.
  void renderArticle(const JsonValue& article);
  // Destroys every picture item at the end of the frame.
  void ClearAllImages();
  // Adds one picture item for the URL string `img`.
  void AddImage(const JsonValue& img);
  // 1 shows the model in the room (AR mode), 2 in the 3D viewer; the mode changes first.
  void Click_addArticleToScene(int VrOrAr);
  // Requests the owner store of the shown article and opens its page.
  void Click_GoToOwnerStore();
  void WhenGotStoreData(const std::string& jsonString);
  // Opens the store page with the store already held in `ownerStore`; `id` is not used.
  void GetStoreOfIdAndShowStorePage(const std::string& id);

  void remapRefs(const EntityRemap& remap) override;

 private:
  // The currency text of the room articles page, appended to every price.
  std::string currencySuffix() const;
  // setActiveStore(ownerStore) on the store page; the failure, or empty on success.
  std::string showOwnerStore();
};

}  // namespace habitaro
