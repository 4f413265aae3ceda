/*
 * Launches the app with a request endpoint that does not answer and judges its look from the built
 * objects: the colours of buttons and captions, the rects on screen and what a tap would hit.
 * Tests move between pages with `show` or `tap`, run frames so that scripts and layout catch up,
 * and only then read colours or positions. Replies a test needs are handed straight to the page
 * scripts as JSON. `filled` reduces a row of buttons to the index of the highlighted one, so a
 * test can state which single button is marked, or that none is.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pages/catalogue/article_page_script.h"
#include "pages/catalogue/store_object.h"
#include "pages/catalogue/stores_page_script.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "scene/theme.h"
#include "support/app_fixture.h"

namespace habitaro {
namespace {

// Requests sent here are expected to fail, so no server data can change what the tests look at.
constexpr const char* kNowhere = "http://127.0.0.1:9/graphql";
constexpr const char* kTwoStores =
    R"({"data":{"stors":[{"id":"s1","name":"Dar Tazi","description":"","image":"","phone":"",)"
    R"("location":"","emailStore":""},{"id":"s2","name":"Petits Nids","description":"",)"
    R"("image":"","phone":"","location":"","emailStore":""}]}})";

// How the app looks as it is used: the highlights of where the user is, the wheel, the column.
class AppLookTest : public testing::AppFixture {
 protected:
  // The first `false` keeps the switch out of the page history. The frame afterwards lets the
  // page's scripts and the layout run before a test reads colours or rects.
  void show(const Ref<GameObject>& page) {
    ui().SetActivePageTo(page.get(), false, true, true);
    frames(1);
  }
  Color background(const std::string& path) { return object(path).getComponent<Image>()->color; }
  Color caption(const std::string& path) {
    return object(path).getComponentInChildren<Text>()->color;
  }
  // Which of the buttons `prefix` + index (0 to count - 1) has this background.
  std::optional<int> filled(const std::string& prefix, int count, Color color) {
    // Empty means that no button has the colour. A second match fails the test but does not stop
    // the loop, so the later index is then the one returned.
    std::optional<int> found;
    for (int i = 0; i < count; ++i) {
      if (background(prefix + std::to_string(i)) == color) {
        EXPECT_FALSE(found) << "two buttons highlighted";
        found = i;
      }
    }
    return found;
  }
};

TEST_F(AppLookTest, TheChipOfTheRoomInForceIsFilledUntilTheFilterIsReset) {
  launchAgainst(kNowhere);
  show(ui().MainArticlesPageUI);
  // The prefix ends at the colon and the index is appended: `chips + "2"` is the path of the
  // button `Click_FilterButton:2`.
  const std::string chips = "MainArticlesPageUI/Click_FilterButton:";
  EXPECT_EQ(filled(chips, 5, theme::kPrimary), std::nullopt);

  struct Step {
    std::string tap;
    std::optional<int> chosen;
  };
  // The steps run in one launch and build on each other. Going from 2 to 4 shows that the old chip
  // loses its fill, the reset shows that none keeps it, and 0 shows that the first index is not
  // mistaken for no choice.
  const std::vector<Step> steps = {
      {chips + "2", 2},
      {chips + "4", 4},
      {"MainArticlesPageUI/resetSearchButton", std::nullopt},
      {chips + "0", 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tap);
    tap(step.tap);
    settle();  // the failed request takes the loading overlay down again
    EXPECT_EQ(filled(chips, 5, theme::kPrimary), step.chosen);
    // This asks whether a chip is expected at all, not whether its index is nonzero, so chip 0 has
    // its caption checked too.
    if (step.chosen) {
      EXPECT_EQ(caption(chips + std::to_string(*step.chosen)), theme::kOnPrimary);
    }
  }
  // Chip 2 was chosen in the first step and given up in the second, so its caption must be back in
  // the plain text colour.
  EXPECT_EQ(caption(chips + "2"), theme::kText);

  // Home reloads the random feed: no room is in force any more.
  tap("UIButtomMenu/GoMainArticlesHome");
  settle();
  EXPECT_EQ(filled(chips, 5, theme::kPrimary), std::nullopt);
}

TEST_F(AppLookTest, TheMenuTabOfThePageShownIsInTheAccent) {
  launchAgainst(kNowhere);
  struct Case {
    Ref<GameObject> page;
    std::optional<std::string> tab;
  };
  // The feed page comes first and last, which shows that its tab gets the accent back after other
  // tabs had it. Several pages share a tab: the stores and room pages both belong to `GoHome`.
  const std::vector<Case> cases = {
      {ui().MainArticlesPageUI, "GoMainArticlesHome"},
      {ui().StoresPageUI, "GoHome"},
      {ui().ByRoomPageUI, "GoHome"},
      {ui().ProfilePageUI, "GoProfile"},
      {ui().YourStoresUI, "GoProfile"},
      {ui().AddNewArticlePageUI, "GoProfile"},
      {ui().MainArticlesPageUI, "GoMainArticlesHome"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page->name());
    show(c.page);
    for (const char* tab : {"GoMainArticlesHome", "GoHome", "Click_Add_or_Ar", "Click_Favorites",
                            "GoProfile", "Click_back"}) {
      GameObject& button = object(std::string("UIButtomMenu/") + tab);
      // Compares the text, not the pointers, and an empty `tab` would equal none of the names.
      const bool chosen = c.tab == tab;
      // A tab's children are each expected to carry a `Text`, and all of them change colour
      // together, so a tab with only some of its texts in the accent fails.
      for (std::size_t i = 0; i < button.childCount(); ++i) {
        const Color color = button.child(i).getComponent<Text>()->color;
        EXPECT_EQ(color == theme::kPrimary, chosen) << tab << "/" << button.child(i).name();
      }
    }
  }
}

TEST_F(AppLookTest, TheRoomLastOpenedIsTintedWhileTheSameStoreIsShown) {
  launchAgainst(kNowhere);
  show(ui().StoresPageUI);
  auto& stores = *ui().StoresPageUI->getComponent<StoresPageScript>();
  // With no endpoint to answer, the reply goes directly to its handler. That fills
  // `ContentHolderUI` with the store buttons which `openStore` picks by index.
  stores.WhenGotStoresResults(kTwoStores);
  auto openStore = [&](std::size_t index) {
    stores.ContentHolderUI->child(index).getComponent<StoreObject>()->Click_Store_Button();
    frames(1);
  };
  const std::string tabs = "ByRoomPageUI/Click_Room_Type:";
  openStore(0);
  EXPECT_EQ(filled(tabs, 5, theme::kPrimaryTint), std::nullopt);

  tap(tabs + "3");
  settle();
  // Showing the room page again stays within the visit to the same store, so the tint of room 3
  // must still be there.
  show(ui().ByRoomPageUI);
  EXPECT_EQ(filled(tabs, 5, theme::kPrimaryTint), 3);
  EXPECT_EQ(caption(tabs + "3"), theme::kPrimary);

  // Another store is another visit: nothing opened there yet.
  show(ui().StoresPageUI);
  openStore(1);
  EXPECT_EQ(filled(tabs, 5, theme::kPrimaryTint), std::nullopt);
  EXPECT_EQ(caption(tabs + "3"), theme::kText);
}

TEST_F(AppLookTest, AWheelNotchScrollsAThirdOfACard) {
  launchAgainst(kNowhere);
  show(ui().StoresPageUI);
  GameObject& list = object("StoresPageUI/StoresList");
  GameObject& content = object("StoresPageUI/ContentHolderUI");
  auto& grid = *content.getComponent<GridLayoutGroup>();
  // Twelve cards make the content longer than the list, otherwise there would be nothing to
  // scroll. A bare `RectTransform` is enough for the grid to place them.
  for (int i = 0; i < 12; ++i)
    scene().createObject("Card", &content).addComponent<RectTransform>();
  frames(1);
  // The real store button has to be as high as a grid cell, or a third of the cell would not be a
  // third of a card.
  const float card = object("StoresPageUI/StoreButton").getComponent<RectTransform>()->size().y;
  ASSERT_EQ(card, grid.cellSize.y);

  RectTransform& moved = *content.getComponent<RectTransform>();
  const float before = moved.anchoredPosition.y;
  // The pointer is put over the middle of the list so that the wheel is meant for it.
  scene().input().setMousePosition(list.getComponent<RectTransform>()->screenRect().center());
  scene().input().setScrollDelta(-1.0f);  // one notch towards the user: further down the list
  frames(1);
  const float step = moved.anchoredPosition.y - before;
  // The range leaves room around a third: for a card 300 high, the step must lie between 90 and
  // 120, and an exact third is 100.
  EXPECT_GT(step, card * 0.3f);
  EXPECT_LT(step, card * 0.4f);
}

TEST_F(AppLookTest, AWideWindowShowsTheAppAsAColumnWithAQuietSurround) {
  AppLaunch settings = launchSettings();
  settings.settings.endpoint = kNowhere;
  settings.screen.width = 1000;
  settings.screen.height = 700;
  launch(settings);
  const Canvas& canvas = *object("Canvas").getComponent<Canvas>();
  // The column is 394 wide and 700 high, about 9:16, and centred in the window of 1000: 303 is
  // left free on the left and 1000 - 697 = 303 on the right.
  const Rect column{{303.0f, 0.0f}, {697.0f, 700.0f}};
  EXPECT_EQ(canvas.screenArea(), column);
  EXPECT_EQ(ui().FirstPageUI->getComponent<RectTransform>()->screenRect(), column);

  // Beside the column a tap lands on the surround, inside it on the page.
  auto* events = EventSystem::find(scene());
  ASSERT_NE(events, nullptr);
  // One point on each side of the column, which runs from 303 to 697, at half the height of the
  // window.
  for (const glm::vec2 point : {glm::vec2(100, 350), glm::vec2(900, 350)}) {
    GameObject* hit = events->hitTest(point);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->getComponent<Image>()->color, theme::kSurround);
  }
  GameObject* login = events->hitTest(
      object("FirstPageUI/Click_Login").getComponent<RectTransform>()->screenRect().center());
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->name(), "Click_Login");
}

TEST_F(AppLookTest, ALonePictureIsCentredAndDotsShowWhichOfSeveralIsInView) {
  launchAgainst(kNowhere);
  show(ui().ArticlePageUI);
  auto& page = *ui().ArticlePageUI->getComponent<ArticlePageScript>();
  GameObject& pictures = object("ArticlePageUI/Pictures/ContentHolderUI");
  GameObject& dots = object("ArticlePageUI/PictureDots");
  // Counts the active dots, not the children, since dots may exist and be hidden.
  auto shownDots = [&] {
    int count = 0;
    for (std::size_t i = 0; i < dots.childCount(); ++i)
      count += dots.child(i).activeSelf() ? 1 : 0;
    return count;
  };
  // Builds an article reply with the given number of picture addresses. Only the number matters to
  // the checks, as they look at the row's objects and the dots.
  auto render = [&](int pictureCount) {
    std::string urls;
    for (int i = 0; i < pictureCount; ++i)
      urls += std::string(i ? "," : "") + "\"http://127.0.0.1:9/p" + std::to_string(i) + ".png\"";
    page.renderArticle(JsonValue::parse(R"({"name":"Lamp","price":"10","description":"",)"
                                        R"("ArArticle":"","imageArticle":[)" +
                                        urls + "]}"));
    frames(2);  // the old pictures go at the end of the first frame
  };
  const float middle = ui().ArticlePageUI->getComponent<RectTransform>()->canvasRect().center().x;

  // One picture comes before three, so the second call also shows that the old picture is
  // replaced: leftovers would make four.
  render(1);
  ASSERT_EQ(pictures.childCount(), 1u);
  EXPECT_NEAR(pictures.child(0).getComponent<RectTransform>()->canvasRect().center().x, middle,
              0.5f);
  EXPECT_EQ(shownDots(), 0);

  render(3);
  ASSERT_EQ(pictures.childCount(), 3u);
  // With several pictures the row starts at its left end, so the first one lies left of the page's
  // middle instead of on it.
  EXPECT_LT(pictures.child(0).getComponent<RectTransform>()->canvasRect().center().x, middle);
  ASSERT_EQ(shownDots(), 3);
  auto current = [&] {
    std::optional<int> found;
    for (std::size_t i = 0; i < dots.childCount(); ++i) {
      if (dots.child(i).getComponent<Image>()->color == theme::kPrimary) {
        EXPECT_FALSE(found) << "two dots marked";
        found = static_cast<int>(i);
      }
    }
    return found;
  };
  EXPECT_EQ(current(), 0);
  // Scrolled to the last picture, the last dot is marked.
  auto& row = *object("ArticlePageUI/Pictures").getComponent<ScrollRect>();
  // Far beyond the end of a row of three, so the test need not know how wide a picture is.
  row.content->anchoredPosition.x = -10000.0f;
  frames(30);  // the row springs back to its end
  EXPECT_EQ(current(), 2);
}

}  // namespace
}  // namespace habitaro
