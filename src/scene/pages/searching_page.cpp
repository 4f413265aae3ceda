#include "pages/catalogue/search_page_script.h"
#include "scene/icons.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {

// The search page, opened over the stores directory, which stays in view below it, dimmed: a
// sheet at the top with the search bar, its go button and a cancel button that closes the page.
void buildSearchingPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<SearchPageScript>();
  page.getComponent<Image>()->color = theme::kScrim;

  // Its rounded top corners lie above the screen's edge; only the lower ones show.
  GameObject& sheet = ui.box("SearchSheet", page, glm::vec2(0.5f, 1.0f),
                             glm::vec2(0.0f, -(360.0f - theme::kRadiusLarge) * 0.5f),
                             glm::vec2(1080.0f, 360.0f + theme::kRadiusLarge));
  ui.fill(sheet, theme::kBackground, theme::kRadiusLarge);
  GameObject& bar = ui.box("SearchBar", page, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -110.0f),
                           glm::vec2(1080.0f, 220.0f));
  InputField& field = ui.inputField("SearchingBarText", bar, "Search stores", glm::vec2(0.0f, 0.5f),
                                    glm::vec2(330.0f, 0.0f), glm::vec2(580.0f, 120.0f));
  // A magnifier in front of the text, which moves right to make room for it.
  ui.icon("SearchIcon", field.gameObject(), icons::kSearch, glm::vec2(0.0f, 0.5f),
          glm::vec2(56.0f, 0.0f), theme::kIconSize * 0.875f, theme::kMutedText);
  for (Text* line : {field.placeholder.get(), field.textComponent.get()}) {
    line->gameObject().getComponent<RectTransform>()->setInsetFromEdges(104.0f, theme::space(4),
                                                                        0.0f, 0.0f);
  }
  Button& go = ui.button("Click_Go", bar, "Go", glm::vec2(1.0f, 0.5f), glm::vec2(-330.0f, 0.0f),
                         glm::vec2(180.0f, 120.0f), ButtonStyle::Primary);
  go.onClick.addListener(script, &SearchPageScript::Click_Go);
  Button& cancel =
      ui.button("Click_Cancel", bar, "Cancel", glm::vec2(1.0f, 0.5f), glm::vec2(-120.0f, 0.0f),
                glm::vec2(200.0f, 120.0f), ButtonStyle::Quiet);
  cancel.onClick.addListener(script, &SearchPageScript::Click_Cancel);

  ui.text("SearchHint", page, "Find a store by its name, what it sells or its street.",
          glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -290.0f), glm::vec2(1000.0f, 80.0f),
          theme::kBodySize * 0.9f, theme::kMutedText);

  script.SearchingBarText = field;
}

}  // namespace habitaro
