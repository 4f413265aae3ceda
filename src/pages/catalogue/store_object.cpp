/*
 * Passes a tapped store on to the page that shows it. Both handlers have the shell switch pages
 * first, then look up that page's script and give it this object, which carries the id and record
 * set by fillStoreItem. Without a shell a tap does nothing.
 */
#include "pages/catalogue/store_object.h"

#include "backend/my_api.h"
#include "pages/catalogue/by_rooms_page_script.h"
#include "pages/seller/your_articles_page_script.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {

void StoreObject::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

void StoreObject::Click_Store_Button() {
  if (!uim) return;
  uim->SetActivePageTo(uim->ByRoomPageUI.get(), true, true, true);
  auto* page = uim->ByRoomPageUI ? uim->ByRoomPageUI->getComponent<ByRoomsPageScript>() : nullptr;
  if (page) page->setActiveStore(*this);
}

void StoreObject::Click_YourStoreButton() {
  if (!uim) return;
  uim->SetActivePageTo(uim->YourArticlesUI.get(), true, true, true);
  // Null when the shell has no such page or the page lacks its script; the store is then handed to
  // nobody.
  auto* page =
      uim->YourArticlesUI ? uim->YourArticlesUI->getComponent<YourArticlesPageScript>() : nullptr;
  if (page) page->setStoreAndRenderItsArticles(*this);
}

void StoreObject::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
}

}  // namespace habitaro
