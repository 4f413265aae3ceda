#include "pages/catalogue/search_page_script.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {

// The search page, opened over the stores directory: a search bar with its go button, and a
// cancel button that closes the page.
void buildSearchingPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<SearchPageScript>();

  GameObject& bar = ui.box("SearchBar", page, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -110.0f),
                           glm::vec2(1080.0f, 220.0f));
  InputField& field = ui.inputField("SearchingBarText", bar, "Search stores", glm::vec2(0.0f, 0.5f),
                                    glm::vec2(330.0f, 0.0f), glm::vec2(580.0f, 120.0f));
  Button& go = ui.button("Click_Go", bar, "Go", glm::vec2(1.0f, 0.5f), glm::vec2(-330.0f, 0.0f),
                         glm::vec2(180.0f, 120.0f), ButtonStyle::Primary);
  go.onClick.addListener(script, &SearchPageScript::Click_Go);
  Button& cancel =
      ui.button("Click_Cancel", bar, "Cancel", glm::vec2(1.0f, 0.5f), glm::vec2(-120.0f, 0.0f),
                glm::vec2(200.0f, 120.0f), ButtonStyle::Quiet);
  cancel.onClick.addListener(script, &SearchPageScript::Click_Cancel);

  script.SearchingBarText = field;
}

}  // namespace habitaro
