/*
 * Drives the article page from a parsed record to its texts, pictures, 3D buttons and store link,
 * then reads the outcome from widgets, toasts and the log. ArticlePageTest answers the page's
 * requests with scripted bodies, while ArticleRoadTest reaches the page through the guest feed of
 * a reference backend. Rendering and tapping only start the work: frames or settle has to run
 * before removed pictures, downloads or a store answer can be checked.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <set>
#include <string>

#include "pages/catalogue/article_page_script.h"
#include "pages/catalogue/by_rooms_page_script.h"
#include "pages/catalogue/main_article_obj_ui.h"
#include "pages/catalogue/store_object.h"
#include "platform/ui/button.h"
#include "support/app_fixture.h"
#include "support/reference_backend.h"
#include "support/scripted_graphql.h"

namespace habitaro {
namespace {

constexpr const char* kNo3d = "This article doesn't support 3D, please try again later.";

class ArticlePageFixture : public testing::AppFixture {
 protected:
  // Looked up on each call instead of being stored, because some tests drop host_ and launch the
  // app again halfway through.
  ArticlePageScript& page() { return *ui().ArticlePageUI->getComponent<ArticlePageScript>(); }
  GameObject& pictures() { return *page().ContentHolderUI; }
  std::string toast() { return toastText(*ui().ToastMessageUI); }
  std::string greenToast() { return toastText(*ui().GreenToastMessageUI); }
  void show(GameObject* target) { ui().SetActivePageTo(target, true, true, true); }
};

// The page against a backend whose answer to every GraphQL request the test sets.
class ArticlePageTest : public ArticlePageFixture {
 protected:
  // Tests that loop over cases also call this by hand after host_.reset(), which gives the case a
  // new app while the scripted server stays the same.
  void SetUp() override {
    launchAgainst(server.endpoint());
    show(ui().ArticlePageUI.get());
    frames(1);
  }
  // The extra text is spliced in before the closing brace, so it must be empty or begin with a
  // comma. With an empty one the article has neither pictures, a model URL nor an owner store.
  JsonValue record(const std::string& extra) {
    return JsonValue::parse(R"({"name":"Lamp","price":"1500","description":"Warm light")" + extra +
                            "}");
  }
  std::vector<std::string> pictureUrls() {
    std::vector<std::string> urls;
    for (const auto& request : server.requests()) {
      // Pictures come from the same server as the GraphQL answers, so a request to another path
      // counts as a picture download.
      if (request.path != "/graphql") urls.push_back(request.path);
    }
    return urls;
  }

  testing::ScriptedGraphQl server;
};

TEST_F(ArticlePageTest, RenderShowsPicturesInOrderAndReplacesThem) {
  const std::string a = server.url("/a.png"), b = server.url("/b.png"), c = server.url("/c.png");
  page().renderArticle(record(R"(,"imageArticle":[")" + a + R"(",")" + b + R"(",")" + c + "\"]"));
  EXPECT_EQ(page().nameText->text, "Lamp");
  EXPECT_EQ(page().priceText->text, "1500DH");
  EXPECT_EQ(page().descriptionText->text, "Warm light");
  // The three picture objects exist as soon as renderArticle returns; their downloads are only
  // complete after settle.
  ASSERT_EQ(pictures().childCount(), 3u);
  settle();
  const std::vector<std::string> urls = pictureUrls();
  // Compared as sets, so the order in which the requests reached the server does not matter.
  EXPECT_EQ(std::set<std::string>(urls.begin(), urls.end()),
            (std::set<std::string>{"/a.png", "/b.png", "/c.png"}));

  // An empty picture URL still gets an object, which shows the error picture. The record has no
  // description, so the text must become empty rather than keep "Warm light" from the lamp.
  page().renderArticle(JsonValue::parse(R"({"name":"Rug","price":"90","imageArticle":[""]})"));
  EXPECT_EQ(pictures().childCount(), 4u);  // the old ones go at the end of the frame
  frames(1);
  ASSERT_EQ(pictures().childCount(), 1u);
  EXPECT_EQ(pictures().child(0).getComponentInChildren<RawImage>()->texture, api().ErrorImg);
  EXPECT_EQ(page().nameText->text, "Rug");
  EXPECT_EQ(page().descriptionText->text, "");
}

TEST_F(ArticlePageTest, RecordWithoutPicturesStillShowsItsTexts) {
  // The first render puts a picture and texts on the page, so the second one has something old to
  // clear.
  page().renderArticle(record(R"(,"imageArticle":[")" + server.url("/a.png") + "\"]"));
  page().renderArticle(JsonValue::parse(R"({"name":"Desk","price":"10"})"));
  frames(1);
  EXPECT_EQ(pictures().childCount(), 0u);
  EXPECT_EQ(page().nameText->text, "Desk");
  EXPECT_EQ(page().priceText->text, "10DH");
}

TEST_F(ArticlePageTest, ModelButtonsCheckTheUrlFirstThenSwitchTheMode) {
  struct Case {
    const char* url;
    int vrOrAr;
    const char* toastText;
    const char* greenText;
    bool pages, ar, viewer;  // what shows afterwards
  };
  // The first four URLs are refused whatever the mode: empty, no scheme, a bare path, and a blank
  // in the host. With a good URL, 1 opens the camera view, 2 opens the viewer, and 3 leaves the
  // pages showing but still asks for the model.
  for (const Case& c :
       {Case{"", 1, kNo3d, "", true, false, false}, Case{"ar", 1, kNo3d, "", true, false, false},
        Case{"/media/a.glb", 2, kNo3d, "", true, false, false},
        Case{"http://a b/c.glb", 1, kNo3d, "", true, false, false},
        Case{"https://x.org/a.glb", 1, "", "Activating camera...", false, true, false},
        Case{"https://x.org/a.glb", 2, "", "", false, false, true},
        Case{"https://x.org/a.glb", 3, "", "", true, false, false}}) {
    SCOPED_TRACE(std::string(c.url) + " " + std::to_string(c.vrOrAr));
    host_.reset();
    SetUp();
    page().renderArticle(record(std::string(R"(,"ArArticle":")") + c.url + "\""));
    page().Click_addArticleToScene(c.vrOrAr);
    EXPECT_EQ(toast(), c.toastText);
    EXPECT_EQ(greenToast(), c.greenText);
    EXPECT_EQ(ui().UIPagesHolder->activeSelf(), c.pages);
    EXPECT_EQ(ui().ArSessionObject->activeSelf(), c.ar);
    EXPECT_EQ(ui().VrSceneToolsPageUI->activeSelf(), c.viewer);
    // A model URL turns the loading overlay on and goes to the model dispatcher.
    const bool requested = *c.toastText == '\0';
    EXPECT_EQ(loading(), requested);
    const std::vector<std::string> log = logTexts();
    const auto request = std::find(log.begin(), log.end(), "3D is a .GLB");
    EXPECT_EQ(request != log.end(), requested);
    EXPECT_THAT(log, ::testing::Contains(std::string("Ar article url: ") + c.url));
    if (c.ar) {
      // The camera view was on before the model was asked for: its frame-rate line comes first.
      const auto switched = std::find_if(log.rbegin(), log.rend(), [](const std::string& line) {
        return line.starts_with("frameRate: ");
      });
      // The reverse search finds the last frame-rate line, and this turns its position into a
      // forward index. In a log of 10 lines with that line at index 6, log.rend() - switched is 7,
      // and minus 1 gives 6.
      EXPECT_LT(log.rend() - switched - 1, request - log.begin());
    }
  }
}

TEST_F(ArticlePageTest, MissingOwnerStoreGoesBackTwoPages) {
  // The three pages are shown in turn to fill the history. Two steps back from the article page
  // skip the article list and end on ByRoomPageUI.
  show(ui().ByRoomPageUI.get());
  show(ui().ArticlesPageUI.get());
  show(ui().ArticlePageUI.get());
  page().renderArticle(record(""));
  page().Click_GoToOwnerStore();
  EXPECT_FALSE(loading());
  EXPECT_EQ(activePage(), "ByRoomPageUI");
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ArticlePageTest, UnusableStoreAnswerKeepsThePage) {
  // The bodies cover an empty reply, text that is not JSON, an empty store list, null data, a
  // numeric id and a name that is an object. The last two hold a store, but id and name must both
  // be plain texts.
  for (const char* body : {"", "nope", R"({"data":{"OneStore":[]}})", R"({"data":null})",
                           R"({"data":{"OneStore":[{"id":7,"name":"Nordic"}]}})",
                           R"({"data":{"OneStore":[{"id":"7","name":{"en":"Nordic"}}]}})"}) {
    SCOPED_TRACE(body);
    host_.reset();
    // The answer is set before the app starts, so it is in place for whatever request comes first.
    server.answerWith(body);
    SetUp();
    page().renderArticle(record(R"(,"StoreOwner":{"id":"7"})"));
    page().Click_GoToOwnerStore();
    EXPECT_TRUE(loading());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(loading());
    // The id comes from the article's StoreOwner, so it is there even though the answer could not
    // be used.
    EXPECT_EQ(page().ownerStore->id, "7");
    EXPECT_EQ(activePage(), "ArticlePageUI");
    EXPECT_EQ(toast(), "Internet connection error, please try again");
  }
}

// The whole road on the reference backend: the guest's living-room feed, the seeded article
// without a model, one with a model, and its store.
class ArticleRoadTest : public ArticlePageFixture {
 protected:
  void SetUp() override {
    launchAgainst(backend.endpoint());
    tap("FirstPageUI/Click_Log_as_a_Guest");
    ASSERT_TRUE(settle());
    ASSERT_EQ(activePage(), "MainArticlesPageUI");
    tap("MainArticlesPageUI/Click_FilterButton:0");
    ASSERT_TRUE(settle());
  }
  // The feed item showing `name`, or null.
  GameObject* feedItem(const std::string& name) {
    // Searches just the items now in the grid and returns the first whose name matches exactly.
    GameObject& grid = object("MainArticlesPageUI/ContentHolderUI");
    for (std::size_t i = 0; i < grid.childCount(); ++i) {
      if (grid.child(i).getComponent<MainArticleObjUI>()->ArticleName->text == name) {
        return &grid.child(i);
      }
    }
    return nullptr;
  }
  void open(GameObject& item) {
    // The item may lie below the visible part of the grid: press its button as a tap would.
    item.getComponent<Button>()->press();
    ASSERT_TRUE(settle());
    ASSERT_EQ(activePage(), "ArticlePageUI");
  }

  testing::ReferenceBackend backend;
};

TEST_F(ArticleRoadTest, SofaWithoutModelThenAModelledArticleThenItsStore) {
  // Fourteen items fit in the sixteen that the feed keeps at once, so feedItem can find any of
  // them without scrolling.
  ASSERT_EQ(object("MainArticlesPageUI/ContentHolderUI").childCount(), 14u);
  GameObject* sofa = feedItem("Essential Sofa");
  ASSERT_NE(sofa, nullptr);
  open(*sofa);
  EXPECT_EQ(page().priceText->text, "2490DH");
  const std::size_t count = page().activeArticle["imageArticle"].size();
  ASSERT_GE(count, 1u);
  ASSERT_EQ(pictures().childCount(), count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* picture = pictures().child(i).getComponentInChildren<RawImage>();
    // A loaded picture must be neither missing nor the error picture, so this fails if even one
    // download went wrong.
    ASSERT_NE(picture->texture, nullptr);
    EXPECT_NE(picture->texture, api().ErrorImg);
  }
  tap("ArticlePageUI/Click_addArticleToScene:1");
  frames(1);
  EXPECT_EQ(toast(), kNo3d);
  // The missing model has to be noticed before the camera mode starts, so the green toast must not
  // announce it.
  EXPECT_NE(greenToast(), "Activating camera...");

  ui().BackToPreviousPage(false);
  frames(1);
  GameObject* lamp = feedItem("Nova Reading Lamp");
  ASSERT_NE(lamp, nullptr);
  open(*lamp);
  tap("ArticlePageUI/Click_addArticleToScene:1");
  frames(1);
  EXPECT_EQ(greenToast(), "Activating camera...");
  EXPECT_TRUE(loading());
  // The model request ends, whatever its outcome, with the overlay off.
  ASSERT_TRUE(runUntil([&] { return !loading(); }));
  // From the camera view back to the article page, as the AR menu's button does.
  tap("UIButtomMenu/Click_Add_or_Ar");
  ASSERT_EQ(activePage(), "ArticlePageUI");

  // Copied into a string of its own, so the later comparison does not depend on what the article
  // page holds after the tap.
  const std::string storeId = *page().activeArticle["StoreOwner"]["id"].text();
  tap("ArticlePageUI/Click_GoToOwnerStore");
  ASSERT_TRUE(settle());
  EXPECT_EQ(activePage(), "ByRoomPageUI");
  auto& storePage = *ui().ByRoomPageUI->getComponent<ByRoomsPageScript>();
  ASSERT_TRUE(storePage.activeStore);
  EXPECT_EQ(storePage.activeStore->id, storeId);
  EXPECT_EQ(storePage.activeStore->StoreProperties["id"].text(), storeId);
  // The article page has to stay in the history for the user to be able to go back to it from the
  // store.
  EXPECT_THAT(history(), ::testing::Contains("ArticlePageUI"));
}

}  // namespace
}  // namespace habitaro
