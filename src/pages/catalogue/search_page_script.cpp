/*
 * Takes the typed search text, leaves the search page and passes the text to the stores page.
 * Click_Go turns the loading overlay on before it checks the text, so both later early exits turn
 * it off again; on the normal path it is still on when getStores is called.
 */
#include "pages/catalogue/search_page_script.h"

#include <string>

#include "backend/my_api.h"
#include "pages/catalogue/stores_page_script.h"
#include "platform/scene.h"
#include "platform/ui/utf8.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {}  // namespace

void SearchPageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
}

void SearchPageScript::Click_Go() {
  if (!uim) return;
  uim->BackToPreviousPage(false);
  uim->LoadingOn();
  // Without a search bar the text is empty, which takes the same exit as an empty entry.
  const std::string text = SearchingBarText ? SearchingBarText->text() : std::string();
  const std::size_t length = utf8Length(text);
  scene().log().info("searchQuery:" + text + ".length: " + std::to_string(length));
  if (length == 0) {
    uim->LoadingOff();
    return;
  }
  scene().log().info(text);
  auto* stores = uim->StoresPageUI ? uim->StoresPageUI->getComponent<StoresPageScript>() : nullptr;
  if (!stores) {
    scene().log().error("The search has no stores page to show its result");
    uim->LoadingOff();
    return;
  }
  stores->getStores(text);
}

void SearchPageScript::Click_Cancel() {
  if (uim) uim->BackToPreviousPage(false);
}

void SearchPageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  SearchingBarText.remap(remap);
}

}  // namespace habitaro
