#include <memory>
#include <string>

#include "pages/catalogue/article_object.h"
#include "pages/catalogue/inifinit_scroll_content_manager.h"
#include "pages/catalogue/main_article_obj_ui.h"
#include "pages/catalogue/main_articles_page_script.h"
#include "pages/catalogue/my_scroll_rect.h"
#include "platform/scene.h"
#include "scene/chosen_highlight.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {
namespace {

constexpr glm::vec2 kCellSize(510.0f, 600.0f);
constexpr glm::vec2 kCellSpacing(20.0f, 20.0f);
constexpr float kHeaderHeight = 340.0f;
// Room for the template's "DH" and a space at the body size.
constexpr float kCurrencyWidth = 72.0f;

// A text line inside an item, `top` canvas units below the item's top edge.
Text& itemLine(UiBuilder& ui, GameObject& item, const std::string& name, const std::string& text,
               float top, float fontSize, Color color, float rightInset = 24.0f) {
  Text& line = ui.label(name, item, text, fontSize, color);
  line.gameObject().getComponent<RectTransform>()->setInsetFromEdges(
      24.0f, rightInset, top, kCellSize.y - top - fontSize * 1.5f);
  return line;
}

// The feed item template: picture, name, price and the currency the template itself shows.
GameObject& buildArticleButton(UiBuilder& ui, GameObject& page) {
  GameObject& item =
      ui.card("ArticleButton", page, glm::vec2(0.0f, 1.0f), glm::vec2(0.0f), kCellSize);
  auto& widgets = item.addComponent<MainArticleObjUI>();
  auto& data = item.addComponent<ArticleObject>();
  item.addComponent<Button>().onClick.addListener(data, &ArticleObject::Click_Article_Button);
  widgets.ArticleData = data;
  widgets.image = ui.rawImage("image", item, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -220.0f),
                              glm::vec2(kCellSize.x - 40.0f, 400.0f));
  widgets.ArticleName =
      itemLine(ui, item, "ArticleName", "", 436.0f, theme::kBodySize, theme::kText);
  // The price ends where the currency begins: both sit at the item's right edge, the price kept
  // clear of the currency's two letters by its own right inset.
  Text& price = itemLine(ui, item, "price", "", 508.0f, theme::kBodySize, theme::kPrimary,
                         24.0f + kCurrencyWidth);
  price.alignment = TextAlign::UpperRight;
  widgets.price = price;
  Text& currency = itemLine(ui, item, "currency", "DH", 508.0f, theme::kBodySize, theme::kPrimary);
  currency.alignment = TextAlign::UpperRight;
  widgets.currency = currency;
  item.setActive(false);
  return item;
}

// The feed's scroll view: a vertical MyScrollRect over `page` below the header, whose content is
// the grid the recycling list fills.
MyScrollRect& buildFeedScroll(UiBuilder& ui, GameObject& page) {
  GameObject& view = ui.panel("scrollrect", page);
  view.getComponent<RectTransform>()->setInsetFromEdges(20.0f, 20.0f, kHeaderHeight,
                                                        theme::kMenuHeight);
  auto& scroll = view.addComponent<MyScrollRect>();
  ui.scrollContent(scroll, true).gameObject().setName("ContentHolderUI");
  return scroll;
}

// Over the empty grid when the articles could not be loaded: a line and a button that asks
// again. Hidden until a reply fails.
GameObject& buildLoadFailed(UiBuilder& ui, GameObject& page, MainArticlesPageScript& script) {
  GameObject& panel =
      ui.box("LoadFailedUI", page, glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(984.0f, 320.0f));
  ui.text("LoadFailedText", panel, "The articles could not be loaded.", glm::vec2(0.5f, 1.0f),
          glm::vec2(0.0f, -60.0f), glm::vec2(984.0f, 120.0f), theme::kBodySize, theme::kMutedText,
          TextAlign::MiddleCenter);
  Button& again =
      ui.button("Click_TryAgain", panel, "Try again", glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 80.0f),
                glm::vec2(360.0f, 120.0f), ButtonStyle::Primary);
  again.onClick.addListener(script, &MainArticlesPageScript::Click_TryAgain);
  panel.setActive(false);
  return panel;
}

}  // namespace

// The home feed: the room filters above a two-column grid of article items.
void buildMainArticlesPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;

  ui.text("Title", page, "Discover", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -90.0f),
          glm::vec2(1000.0f, 110.0f), theme::kTitleSize, theme::kText, TextAlign::MiddleLeft);

  MyScrollRect& scroll = buildFeedScroll(ui, page);
  GameObject& content = scroll.content->gameObject();
  // The columns are the list's, set once the list exists.
  GridLayoutGroup& grid = ui.grid(scroll, 0, kCellSize, kCellSpacing);
  // Made after the scroll view, so its late update follows the view's motion of the frame.
  auto& list = content.addComponent<InifinitScrollContentManager>();
  list.scrollrect = scroll;
  grid.constraintCount = list.WorkingBatch;

  auto& script = page.addComponent<MainArticlesPageScript>();
  script.ArticleButton = buildArticleButton(ui, page);
  script.ContentHolderUI = content;

  // The chips are as wide as their captions need, side by side from the left margin.
  struct Filter {
    const char* caption;
    float width;
  };
  static constexpr Filter kFilters[] = {
      {"Living room", 236.0f}, {"Bedroom", 196.0f}, {"Kids", 132.0f},
      {"Kitchen", 180.0f},     {"Other", 156.0f},
  };
  // The chip of the room in force is filled with the accent while the reset button shows.
  auto& highlight = page.addComponent<ChosenHighlight>();
  highlight.chosenBackground = theme::kPrimary;
  highlight.chosenText = theme::kOnPrimary;
  auto lastFilter = std::make_shared<int>(-1);
  highlight.chosen = [page = Ref<MainArticlesPageScript>(script),
                      lastFilter]() -> std::optional<int> {
    const bool filtered = page && page->resetSearchButton && page->resetSearchButton->activeSelf();
    if (!filtered) return std::nullopt;
    return *lastFilter;
  };
  float left = 24.0f;
  for (int v = 0; v < 5; ++v) {
    const Filter& filter = kFilters[v];
    const glm::vec2 offset(left + filter.width * 0.5f, -230.0f);
    left += filter.width + 16.0f;
    Button& chip = ui.button("Click_FilterButton:" + std::to_string(v), page, filter.caption,
                             glm::vec2(0.0f, 1.0f), offset, glm::vec2(filter.width, 88.0f),
                             ButtonStyle::Surface);
    chip.gameObject().getComponent<Image>()->cornerRadius = 44.0f;
    Text& caption = *chip.gameObject().getComponentInChildren<Text>();
    caption.fontSize = theme::kCaptionSize;
    caption.gameObject().getComponent<RectTransform>()->setInsetFromEdges(
        theme::space(1), theme::space(1), 0.0f, 0.0f);
    chip.onClick.addListener([page = Ref<MainArticlesPageScript>(script), v, lastFilter] {
      *lastFilter = v;
      if (page) page->Click_FilterButton(v);
    });
    highlight.addOption(chip.gameObject().getComponent<Image>(), {&caption});
  }
  Button& reset =
      ui.button("resetSearchButton", page, "Show all", glm::vec2(1.0f, 1.0f),
                glm::vec2(-150.0f, -90.0f), glm::vec2(260.0f, 90.0f), ButtonStyle::Primary);
  reset.onClick.addListener(script, &MainArticlesPageScript::Click_Reset_Search);
  reset.gameObject().setActive(false);
  script.resetSearchButton = reset.gameObject();

  script.LoadFailedUI = buildLoadFailed(ui, page, script);
}

}  // namespace habitaro
