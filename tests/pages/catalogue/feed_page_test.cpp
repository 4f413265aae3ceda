/*
 * Checks the main feed from request to grid: a random or filtered selection is asked for, old
 * items are cleared, and the answer becomes at most sixteen named items that are recycled on
 * scrolling. Replies come from a scripted server, so a test sets the answer first, then triggers
 * the request, then calls settle before looking at the items. Failed replies must end with the
 * loading overlay off, a connection toast and an empty grid.
 */
#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "pages/catalogue/article_object.h"
#include "pages/catalogue/inifinit_scroll_content_manager.h"
#include "pages/catalogue/main_article_obj_ui.h"
#include "pages/catalogue/main_articles_page_script.h"
#include "support/app_fixture.h"
#include "support/scripted_graphql.h"

namespace habitaro {
namespace {

using ::testing::HasSubstr;

// The values follow from the index: article(3, "") has id "a3", name "Chair 3", price "103" and an
// empty imageArticle array. An empty picture gives no entry at all, not an entry with an empty
// URL.
std::string article(int i, const std::string& picture) {
  return R"({"id":"a)" + std::to_string(i) + R"(","name":"Chair )" + std::to_string(i) +
         R"(","price":")" + std::to_string(100 + i) + R"(","imageArticle":[)" +
         (picture.empty() ? "" : "\"" + picture + "\"") + R"(]})";
}

// The member has to match the request being answered: ArticlesRand for the random selection,
// FilterAricle for a filter. A list under the other name counts as an unusable reply.
std::string articlesResponse(const char* member, int count, const std::string& picture) {
  std::string body = std::string(R"({"data":{")") + member + R"(":[)";
  for (int i = 0; i < count; ++i)
    body += (i ? "," : "") + article(i, picture);
  return body + "]}}";
}

// The app against a backend whose answer to every GraphQL request the test sets.
class FeedPageTest : public testing::AppFixture {
 protected:
  // Looping tests call this again after host_.reset(). The server is a member of the fixture and
  // outlives the app, so its recorded requests add up over the cases.
  void SetUp() override {
    launchAgainst(server.url("/graphql"));
    ui().SetActivePageTo(ui().MainArticlesPageUI.get(), true, true, true);
    frames(1);
  }
  void answerWith(std::string body) { server.answerWith(std::move(body)); }
  MainArticlesPageScript& feed() {
    return *ui().MainArticlesPageUI->getComponent<MainArticlesPageScript>();
  }
  GameObject& grid() { return *feed().ContentHolderUI; }
  std::string toast() { return toastText(*ui().ToastMessageUI); }
  // Picture downloads reach the same server, so they are left out here and tests can count feed
  // requests alone.
  std::vector<std::string> graphqlBodies() {
    std::vector<std::string> bodies;
    for (const auto& request : server.requests()) {
      if (request.path == "/graphql") bodies.push_back(request.body);
    }
    return bodies;
  }
  bool logged(const std::string& text) {
    for (const std::string& line : logTexts()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  testing::ScriptedGraphQl server;
};

TEST_F(FeedPageTest, RandomSelectionBuildsTheFirstRows) {
  // Twenty records are more than the window of sixteen: the grid stops at 16 items while
  // MainArticles keeps all 20 for scrolling.
  answerWith(articlesResponse("ArticlesRand", 20, server.url("/p.png")));
  feed().getMainArticles();
  EXPECT_TRUE(loading());
  ASSERT_TRUE(settle());
  EXPECT_FALSE(loading());
  ASSERT_THAT(graphqlBodies(), ::testing::ElementsAre(HasSubstr("ArticlesRand")));
  ASSERT_EQ(grid().childCount(), 16u);
  EXPECT_EQ(feed().MainArticles.size(), 20u);

  // Items are named by their zero-based position in the answer, so "o 3" is the fourth record,
  // with id "a3" and price "103".
  GameObject& item = object("MainArticlesPageUI/o 3");
  EXPECT_TRUE(item.activeInHierarchy());
  const auto& widgets = *item.getComponent<MainArticleObjUI>();
  EXPECT_EQ(widgets.ArticleName->text, "Chair 3");
  EXPECT_EQ(widgets.price->text, "103");
  EXPECT_EQ(widgets.currency->text, "DH");  // the template's own text
  EXPECT_EQ(widgets.ArticleData->id, "a3");
  EXPECT_EQ(widgets.ArticleData->ArticleProperties["name"].text(), "Chair 3");
  EXPECT_EQ(item.transform().localScale(), glm::vec3(1.0f, 1.0f, 0.0f));
  EXPECT_EQ(toast(), "");
}

TEST_F(FeedPageTest, RecordWithoutPictureShowsTheErrorPicture) {
  answerWith(articlesResponse("ArticlesRand", 2, ""));
  feed().getMainArticles();
  ASSERT_TRUE(settle());
  ASSERT_EQ(grid().childCount(), 2u);
  const auto& widgets = *object("MainArticlesPageUI/o 1").getComponent<MainArticleObjUI>();
  EXPECT_EQ(widgets.image->texture, api().ErrorImg);
  EXPECT_EQ(widgets.ArticleName->text, "Chair 1");
  // The single request is the feed query itself; the error picture is put in without any download.
  EXPECT_EQ(server.requestCount(), 1u);  // no picture was asked for
  EXPECT_EQ(toast(), "");
}

TEST_F(FeedPageTest, EmptyArrayBuildsNothingAndStillSlides) {
  // An empty list is a valid answer, unlike a null or missing one, so no connection toast may
  // appear.
  answerWith(R"({"data":{"ArticlesRand":[]}})");
  feed().getMainArticles();
  ASSERT_TRUE(settle());
  EXPECT_EQ(grid().childCount(), 0u);
  EXPECT_EQ(toast(), "");
  EXPECT_FALSE(loading());
}

TEST_F(FeedPageTest, UnusableResponsesEndInTheConnectionToast) {
  for (const char* body :
       {"", "<html>busy</html>", R"({"errors":[{"message":"boom"}]})", R"({"data":null})",
        R"({"data":{"ArticlesRand":null}})", R"({"data":{"FilterAricle":[]}})"}) {
    SCOPED_TRACE(body);
    host_.reset();
    SetUp();
    answerWith(body);
    feed().getMainArticles();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(loading());
    EXPECT_EQ(toast(), "Please check your internet connection");
    EXPECT_EQ(grid().childCount(), 0u);
    EXPECT_TRUE(logged("\n"));
  }
}

TEST_F(FeedPageTest, NoConnectionEndsInTheConnectionToast) {
  host_.reset();
  // Starts the app again on a port where nothing listens, so the request fails at the connection
  // and not on the content of a reply.
  launchAgainst("http://127.0.0.1:" + std::to_string(testing::closedPort()));
  ui().SetActivePageTo(ui().MainArticlesPageUI.get(), true, true, true);
  feed().getMainArticles();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(loading());
  EXPECT_EQ(toast(), "Please check your internet connection");
}

// A record that lacks its texts still gets its item, but the user hears of it. The feed itself
// was loaded: asking again would bring the same record, so no "Try again" is offered.
TEST_F(FeedPageTest, RecordWithoutNameIsBuiltAndReported) {
  // The record has an id and a price but no name, and its empty picture list rules out a download
  // as the cause of the toast.
  answerWith(R"({"data":{"ArticlesRand":[{"id":"x","price":"5","imageArticle":[]}]}})");
  feed().getMainArticles();
  ASSERT_TRUE(settle());
  EXPECT_EQ(grid().childCount(), 1u);
  EXPECT_EQ(toast(), "Please check your internet connection");
  EXPECT_TRUE(logged("A feed item could not be filled\n"));
  EXPECT_FALSE(feed().LoadFailedUI->activeSelf());
}

// A feed whose reply could not be read offers "Try again", which asks for the same selection.
TEST_F(FeedPageTest, AFailedFeedOffersTryAgainWhichAsksForTheSameSelection) {
  const struct {
    int filter;  // -1: the random selection
    const char* member;
    const char* sent;
  } cases[] = {{-1, "ArticlesRand", "MainArticles"}, {2, "FilterAricle", "Kids"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    host_.reset();
    SetUp();
    // Counts what earlier cases already sent. The first case starts at 0 and ends at 2; the second
    // starts at 2, ends at 4 and compares the bodies at 2 and 3.
    const std::size_t first = graphqlBodies().size();  // the backend serves every case
    answerWith("<html>busy</html>");
    c.filter < 0 ? feed().getMainArticles() : feed().Click_FilterButton(c.filter);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(object("MainArticlesPageUI/Click_TryAgain").activeInHierarchy());
    EXPECT_EQ(grid().childCount(), 0u);

    // The good answer must be in place before the tap, because the tap sends the request at once.
    answerWith(articlesResponse(c.member, 3, ""));
    tap("MainArticlesPageUI/Click_TryAgain");
    EXPECT_FALSE(feed().LoadFailedUI->activeSelf());  // gone as soon as the request is made
    ASSERT_TRUE(settle());
    EXPECT_EQ(grid().childCount(), 3u);
    EXPECT_FALSE(feed().LoadFailedUI->activeSelf());
    ASSERT_EQ(graphqlBodies().size(), first + 2);
    // Equal bodies prove that the retry repeats the failed selection, so after filter 2 it asks
    // for Kids again and does not fall back to the random one.
    EXPECT_EQ(graphqlBodies()[first + 1], graphqlBodies()[first]);
    EXPECT_THAT(graphqlBodies()[first + 1], HasSubstr(c.sent));
  }
}

TEST_F(FeedPageTest, FilterShowsResetAtOnceAndClearsBeforeTheAnswer) {
  answerWith(articlesResponse("ArticlesRand", 6, ""));
  feed().getMainArticles();
  ASSERT_TRUE(settle());
  ASSERT_EQ(grid().childCount(), 6u);
  EXPECT_FALSE(feed().resetSearchButton->activeSelf());

  answerWith(articlesResponse("FilterAricle", 3, ""));
  tap("MainArticlesPageUI/Click_FilterButton:2");  // the answer comes in a later frame
  EXPECT_TRUE(object("MainArticlesPageUI/resetSearchButton").activeSelf());
  // Checked before settle, while the answer is still pending: the six old items must be gone
  // already, so they are never shown under the new filter.
  EXPECT_EQ(grid().childCount(), 0u);
  EXPECT_TRUE(loading());
  ASSERT_TRUE(settle());
  EXPECT_EQ(grid().childCount(), 3u);
  EXPECT_THAT(graphqlBodies().back(), HasSubstr("FilterAricle"));
  EXPECT_THAT(graphqlBodies().back(), HasSubstr("Kids"));

  answerWith(articlesResponse("ArticlesRand", 4, ""));
  // Resetting hides its own button at once and asks for the random selection again, which replaces
  // the three filtered items with four.
  tap("MainArticlesPageUI/resetSearchButton");
  EXPECT_FALSE(feed().resetSearchButton->activeSelf());
  ASSERT_TRUE(settle());
  EXPECT_EQ(grid().childCount(), 4u);
  EXPECT_THAT(graphqlBodies().back(), HasSubstr("ArticlesRand"));
  // One random request, one filter and one reset: neither tap may send its request twice.
  EXPECT_EQ(graphqlBodies().size(), 3u);
}

// Shell calls reach the feed through the home page interface.
TEST_F(FeedPageTest, HomeButtonOnTheFeedReloadsIt) {
  answerWith(articlesResponse("ArticlesRand", 2, ""));
  // The feed is already the active page here, so the home button has to load it again rather than
  // just show it.
  ui().GoMainArticlesHome();
  ASSERT_TRUE(settle());
  EXPECT_EQ(graphqlBodies().size(), 1u);
  EXPECT_EQ(grid().childCount(), 2u);
}

TEST_F(FeedPageTest, ScrollingTheFeedRecyclesItsItems) {
  answerWith(articlesResponse("ArticlesRand", 60, ""));
  feed().getMainArticles();
  ASSERT_TRUE(settle());
  auto& list = *feed().Scroll;
  scene().input().setKey(Key::S, true);
  // The frame limit ends the loop if recycling gets stuck, and the check on contentIndex below
  // then fails instead of the test hanging.
  for (int i = 0; i < 3000 && list.contentIndex < 60; ++i) {
    frames(1);
    // The key goes down on even turns and up on odd ones, so the list gets repeated presses, not
    // one long hold.
    scene().input().setKey(Key::S, i % 2 == 0);
    // Checked after every frame, so a moment in which new rows are added before old ones are
    // removed may not outlast the frame.
    ASSERT_LE(grid().childCount(), 16u);
  }
  scene().input().setKey(Key::S, false);
  EXPECT_EQ(list.contentIndex, 60);
  // contentIndex is one past the last item built, so at 60 the last child must be "o 59".
  EXPECT_EQ(grid().child(grid().childCount() - 1).name(), "o 59");
}

}  // namespace
}  // namespace habitaro
