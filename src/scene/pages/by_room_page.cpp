/*
 * Builds a store's page once, stacking widgets at fixed distances below the page's top edge and
 * handing them to the ByRoomsPageScript it adds. The text lines start empty and are reached later
 * through the script's fields, while taps go back into the script's methods. The room tabs also
 * share one record of the last tap: a tab's listener writes it, and the highlight's callback reads
 * it to pick the tab to tint.
 */
#include <array>
#include <memory>

#include "pages/catalogue/by_rooms_page_script.h"
#include "scene/chosen_highlight.h"
#include "scene/icons.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {
namespace {

// `top` goes into the offset without half the height added, so it places the line's centre, not
// its upper edge. Sizes below kTitleSize come out muted; the store's name, at exactly kTitleSize,
// keeps the full text colour.
Text& storeLine(UiBuilder& ui, GameObject& page, const char* name, float top, float fontSize) {
  return ui.text(name, page, "", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -top),
                 glm::vec2(984.0f, fontSize * 1.6f), fontSize,
                 fontSize < theme::kTitleSize ? theme::kMutedText : theme::kText);
}

}  // namespace

// A store's page: its picture and data, the mail and phone buttons, and one tab a room type.
void buildByRoomPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<ByRoomsPageScript>();

  script.storeImage = ui.rawImage("storeImage", page, glm::vec2(0.5f, 1.0f),
                                  glm::vec2(0.0f, -250.0f), glm::vec2(984.0f, 420.0f));
  script.storeName = storeLine(ui, page, "storeName", 520.0f, theme::kTitleSize);
  script.storeDescription = storeLine(ui, page, "storeDescription", 620.0f, theme::kBodySize);
  script.storeAddress = storeLine(ui, page, "storeAddress", 700.0f, theme::kBodySize);
  script.storePhone = storeLine(ui, page, "storePhone", 770.0f, theme::kBodySize);
  script.storeEmail = storeLine(ui, page, "storeEmail", 840.0f, theme::kBodySize);

  Button& mail =
      ui.button("SendEmail_click", page, "Write", glm::vec2(0.25f, 1.0f), glm::vec2(0.0f, -960.0f),
                glm::vec2(440.0f, 120.0f), ButtonStyle::Primary);
  mail.onClick.addListener(script, &ByRoomsPageScript::SendEmail_click);
  Button& call =
      ui.button("CallPhone_click", page, "Call", glm::vec2(0.75f, 1.0f), glm::vec2(0.0f, -960.0f),
                glm::vec2(440.0f, 120.0f), ButtonStyle::Secondary);
  call.onClick.addListener(script, &ByRoomsPageScript::CallPhone_click);

  ui.text("RoomsHeading", page, "Shop by room", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -1085.0f),
          glm::vec2(984.0f, 70.0f), theme::kBodySize, theme::kText);
  struct Room {
    const char* caption;
    const char* icon;
  };
  // A room's position here is the typeN passed to Click_Room_Type (Bedroom is 1), so reordering
  // the rows changes what a tap opens. With fewer entries than kRoomCount the rest would hold null
  // captions and icons.
  constexpr std::array<Room, ByRoomsPageScript::kRoomCount> kRooms = {{
      {"Living room", icons::kWeekend},
      {"Bedroom", icons::kHotel},
      {"Kids", icons::kChildCare},
      {"Kitchen", icons::kKitchen},
      {"Other", icons::kCategory},
  }};
  // The room last opened stays tinted while the page shows the same store.
  struct Opened {
    int typeN = -1;
    Ref<StoreObject> store;
  };
  // Shared ownership keeps the record alive in the callbacks after this function returns.
  auto opened = std::make_shared<Opened>();
  auto& highlight = page.addComponent<ChosenHighlight>();
  highlight.chosenBackground = theme::kPrimaryTint;
  highlight.chosenText = theme::kPrimary;
  highlight.chosen = [page = Ref<ByRoomsPageScript>(script), opened]() -> std::optional<int> {
    // Nothing is tinted before the first tap (typeN is -1), nor once the page's active store
    // differs from the one recorded.
    if (!page || opened->typeN < 0 || !opened->store || opened->store != page->activeStore.get())
      return std::nullopt;
    return opened->typeN;
  };
  for (std::size_t i = 0; i < kRooms.size(); ++i) {
    const int typeN = static_cast<int>(i);
    // Rows are kRowHeight - 16 tall but kRowHeight - 8 apart, which leaves a gap of 8 between
    // neighbours.
    const float top = 1190.0f + (theme::kRowHeight - 8.0f) * static_cast<float>(i);
    Button& tab = ui.listRow("Click_Room_Type:" + std::to_string(typeN), page, kRooms[i].icon,
                             kRooms[i].caption, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -top),
                             glm::vec2(984.0f, theme::kRowHeight - 16.0f));
    tab.onClick.addListener([page = Ref<ByRoomsPageScript>(script), typeN, opened] {
      // The store is recorded before Click_Room_Type runs, so the record holds the one active at
      // the tap.
      if (!page) return;
      *opened = {typeN, page->activeStore};
      page->Click_Room_Type(typeN);
    });
    GameObject& row = tab.gameObject();
    highlight.addOption(row.getComponent<Image>(), {row.getComponentInChildren<Text>()});
  }
}

}  // namespace habitaro
