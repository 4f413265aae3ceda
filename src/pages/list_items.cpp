#include "pages/list_items.h"

#include "platform/scene.h"

namespace habitaro {

GameObject& instantiateListItem(Scene& scene, const GameObject& itemTemplate, GameObject& holder) {
  GameObject& item = scene.instantiate(itemTemplate, &holder, false);
  item.setActive(true);
  item.transform().localScale = glm::vec3(1.0f, 1.0f, 0.0f);
  item.transform().localPosition = glm::vec3(0.0f);
  return item;
}

void destroyAllChildren(Scene& scene, GameObject& holder) {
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

}  // namespace habitaro
