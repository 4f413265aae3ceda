#include "pages/seller/your_stores_page.h"
#include "pages/catalogue/store_object.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {
namespace {

constexpr glm::vec2 kCell(480.0f, 460.0f);

// One store: its picture above its name; a tap opens the store's articles.
GameObject& buildStoreItemTemplate(UiBuilder& ui, GameObject& page) {
  GameObject& item = ui.card("YourStoreButton", page, glm::vec2(0.5f), glm::vec2(0.0f), kCell);
  // The name is the item's first child.
  ui.text("StoreName", item, "", glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 55.0f),
          glm::vec2(kCell.x - 40.0f, 90.0f), theme::kBodySize, theme::kText,
          TextAlign::MiddleCenter);
  ui.rawImage("StoreImage", item, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -170.0f),
              glm::vec2(kCell.x - 40.0f, 320.0f));
  auto& store = item.addComponent<StoreObject>();
  item.addComponent<Button>().onClick.addListener(store, &StoreObject::Click_YourStoreButton);
  item.setActive(false);
  return item;
}

}  // namespace

// The seller's stores: a two-column grid under the title and the new-store button.
void buildYourStoresPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<YourStoresPage>();

  ui.text("Title", page, "Your stores", glm::vec2(0.0f, 1.0f), glm::vec2(330.0f, -110.0f),
          glm::vec2(580.0f, 120.0f), theme::kTitleSize, theme::kText, TextAlign::MiddleLeft);
  ui.button("Click_AddNewStore_Button", page, "New store", glm::vec2(1.0f, 1.0f),
            glm::vec2(-200.0f, -110.0f), glm::vec2(320.0f, 110.0f), ButtonStyle::Primary)
      .onClick.addListener(script, &YourStoresPage::Click_AddNewStore_Button);

  script.YourStoreButton = buildStoreItemTemplate(ui, page);
  script.ContentHolderUI = ui.gridList("YourStoresList", page, kCell, 220.0f);
}

}  // namespace habitaro
