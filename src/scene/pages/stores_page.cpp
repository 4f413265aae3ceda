#include "pages/catalogue/store_object.h"
#include "pages/catalogue/stores_page_script.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {
namespace {

constexpr glm::vec2 kCell{480.0f, 520.0f};

// The item template: the store's name as its first child's text, its picture above, and the
// StoreObject that the tap reaches. Kept inactive on the page; the grid holds the copies.
GameObject& buildStoreButton(UiBuilder& ui, GameObject& page) {
  GameObject& item = ui.card("StoreButton", page, glm::vec2(0.5f), glm::vec2(0.0f), kCell);
  Text& name = ui.label("name", item, "", theme::kBodySize, theme::kText);
  name.alignment = TextAlign::MiddleCenter;
  name.gameObject().getComponent<RectTransform>()->setInsetFromEdges(16.0f, 16.0f, 420.0f, 0.0f);
  ui.rawImage("image", item, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -210.0f),
              glm::vec2(440.0f, 400.0f));
  auto& store = item.addComponent<StoreObject>();
  item.addComponent<Button>().onClick.addListener(store, &StoreObject::Click_Store_Button);
  item.setActive(false);
  return item;
}

}  // namespace

// The stores directory: a title bar with the search button (or, while a search result is shown,
// the reset button) over a two-column grid of store items.
void buildStoresPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<StoresPageScript>();

  GameObject& bar = ui.titleBar(page, "Stores", 400.0f);

  const glm::vec2 buttonAnchor(1.0f, 0.5f);
  const glm::vec2 buttonOffset(-200.0f, 0.0f);
  const glm::vec2 buttonSize(320.0f, 120.0f);
  Button& search = ui.button("panelButton", bar, "Search", buttonAnchor, buttonOffset, buttonSize,
                             ButtonStyle::Primary);
  search.onClick.addListener(context.shell, &UIManager::SearchingOn);
  Button& reset = ui.button("resetSearchButton", bar, "Reset", buttonAnchor, buttonOffset,
                            buttonSize, ButtonStyle::Primary);
  reset.onClick.addListener(script, &StoresPageScript::Click_Reset_Search);
  reset.gameObject().setActive(false);

  GameObject& holder = ui.gridList("StoresList", page, kCell);

  GameObject& none =
      ui.text("NoStoresText", page, "", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(984.0f, 240.0f),
              theme::kBodySize, theme::kMutedText, TextAlign::MiddleCenter)
          .gameObject();
  none.setActive(false);

  script.StoreButton = buildStoreButton(ui, page);
  script.ContentHolderUI = holder;
  script.panelButton = search.gameObject();
  script.resetSearchButton = reset.gameObject();
  script.NoStoresText = none;
}

}  // namespace habitaro
