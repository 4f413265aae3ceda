/*
 * Tests the stores directory from request to grid: a call to getStores posts a query with the
 * user's position, the scripted server answers, and the reply becomes items, a note or a toast.
 * The flag AlreadyGotStores links the tests, because it is set by a readable reply and decides
 * whether the shell's home button loads again. Searches use the same path with an added search
 * argument and swap the panel button for a reset button. A test sets the answer first, triggers
 * the request and calls settle before it reads the grid.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "pages/catalogue/gps_script.h"
#include "pages/catalogue/search_page_script.h"
#include "pages/catalogue/store_object.h"
#include "pages/catalogue/stores_page_script.h"
#include "platform/ui/raw_image.h"
#include "support/app_fixture.h"
#include "support/scripted_graphql.h"

namespace habitaro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kToast = "Please check your internet connection";

// The id and the name are pasted in without JSON escaping, so they must not hold quotes or
// backslashes.
std::string store(const std::string& id, const std::string& name) {
  // No picture URL: the item shows the error picture without a download.
  return R"({"id":")" + id + R"(","name":")" + name + R"(","image":"","phone":"1","location":"x"})";
}

// The app against a backend whose answer to every GraphQL request the test sets; the directory
// is the shown page.
class StoresDirectoryTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    // The server's address is only known at run time, so the app is launched against it here and
    // the directory is opened afterwards.
    launchAgainst(server.url("/graphql"));
    ui().SetActivePageTo(ui().StoresPageUI.get(), false, true, true);
    frames(1);
  }
  void answerWith(std::string body) { server.answerWith(std::move(body)); }
  StoresPageScript& page() { return *ui().StoresPageUI->getComponent<StoresPageScript>(); }
  // Reads the first child of each item, which holds the name, in grid order.
  std::vector<std::string> itemNames() {
    std::vector<std::string> names;
    GameObject& grid = *page().ContentHolderUI;
    for (std::size_t i = 0; i < grid.childCount(); ++i)
      names.push_back(grid.child(i).child(0).getComponent<Text>()->text);
    return names;
  }
  std::string toast() { return toastText(*ui().ToastMessageUI); }
  // The query texts the backend received.
  std::vector<std::string> queries() {
    std::vector<std::string> texts;
    // A body without a query text adds "?", so the list keeps one entry per request and its
    // indices match the order of arrival.
    for (const auto& request : server.requests())
      texts.push_back(JsonValue::parse(request.body)["query"].text().value_or("?"));
    return texts;
  }
  std::vector<std::string> warnings() {
    std::vector<std::string> lines;
    for (const auto& entry : host_->memoryLog().entries()) {
      if (entry.level == LogLevel::Warning) lines.push_back(entry.text);
    }
    return lines;
  }

  testing::ScriptedGraphQl server;
};

TEST_F(StoresDirectoryTest, ARepliedListFillsTheGridInOrderAndMarksTheStoresLoaded) {
  // The ids run 7 then 3, so a grid sorted by id would fail the order check.
  answerWith(R"({"data":{"stors":[)" + store("7", "Bois & Lin") + "," + store("3", "Petits Nids") +
             "]}}");
  page().getStores();
  // Read before settle: the loading page is up while the reply is outstanding.
  EXPECT_TRUE(loading());
  ASSERT_TRUE(settle());
  EXPECT_FALSE(loading());
  EXPECT_THAT(itemNames(), ElementsAre("Bois & Lin", "Petits Nids"));
  EXPECT_TRUE(page().AlreadyGotStores);
  EXPECT_EQ(toast(), "");
  GameObject& second = page().ContentHolderUI->child(1);
  auto* item = second.getComponent<StoreObject>();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->id, "3");
  EXPECT_EQ(item->StoreProperties["phone"].text(), "1");
  EXPECT_TRUE(second.activeSelf());
  EXPECT_EQ(second.transform().localScale(), glm::vec3(1.0f, 1.0f, 0.0f));
  EXPECT_EQ(second.getComponentInChildren<RawImage>(true)->texture, api().ErrorImg);
}

// Every reply that cannot be shown ends in the toast and a two-part warning; the items added
// before the failing record stay, and the directory does not count as loaded.
TEST_F(StoresDirectoryTest, RepliesThatCannotBeShownToastAndLeaveTheDirectoryUnloaded) {
  // In the last case store 1 is complete and store 2 has no name: the first is already in the grid
  // when the second fails, hence one item left.
  const struct {
    const char* reply;
    std::size_t itemsLeft;
  } cases[] = {
      {"", 0},
      {"<html>502</html>", 0},
      {R"({"data":null})", 0},
      {R"({"errors":[{"message":"boom"}]})", 0},
      {R"({"data":{"stors":{"id":"1"}}})", 0},
      {R"({"data":{"stors":[{"id":"1","name":"A","image":""},{"id":"2"}]}})", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // The log keeps the warnings of earlier cases, so a new one is recognised by a grown count.
    const std::size_t warningsBefore = warnings().size();
    answerWith(c.reply);
    page().getStores();
    ASSERT_TRUE(settle());
    EXPECT_EQ(page().ContentHolderUI->childCount(), c.itemsLeft);
    EXPECT_FALSE(page().AlreadyGotStores);
    EXPECT_FALSE(loading());
    EXPECT_EQ(toast(), kToast);
    // An ASSERT, because back() on an empty list is undefined. The line break looked for next
    // separates the two parts of the warning.
    ASSERT_GT(warnings().size(), warningsBefore);
    EXPECT_THAT(warnings().back(), HasSubstr("\n"));
  }
}

TEST_F(StoresDirectoryTest, AnEmptyListCountsAsLoadedSaysSoAndALaterFailureKeepsThat) {
  answerWith(R"({"data":{"stors":[]}})");
  page().getStores();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(page().AlreadyGotStores);
  EXPECT_EQ(page().ContentHolderUI->childCount(), 0u);
  EXPECT_EQ(toast(), "");
  // An empty but readable list shows the note and no toast, the opposite of what a failure does
  // further down.
  ASSERT_TRUE(page().NoStoresText->activeSelf());
  EXPECT_EQ(page().NoStoresText->getComponent<Text>()->text, StoresPageScript::kNoStoresNearby);

  // A failure is the toast's to tell: the grid does not claim that there are no stores.
  answerWith("not json");
  page().getStores();
  ASSERT_TRUE(settle());
  // The flag stands for a list having been read at least once, so a later failure does not take it
  // back.
  EXPECT_TRUE(page().AlreadyGotStores);
  EXPECT_EQ(toast(), kToast);
  EXPECT_FALSE(page().NoStoresText->activeSelf());
}

TEST_F(StoresDirectoryTest, QueriesCarryThePositionTheLocationServiceHoldsNow) {
  auto& gps = *scene().findComponentWithTag<GPSScript>(GPSScript::kTag);
  // Written over whatever the run at launch had read. Both values are exact as floats, so they
  // appear in the query as 2.5 and -1.25.
  gps.UserLong = 2.5f;
  gps.UserLat = -1.25f;
  answerWith(R"({"data":{"stors":[]}})");
  page().getStores();
  ASSERT_TRUE(settle());
  page().getStores("chair");
  ASSERT_TRUE(settle());
  const auto sent = queries();
  ASSERT_EQ(sent.size(), 2u);
  for (const std::string& query : sent) {
    EXPECT_THAT(query, HasSubstr("lonUser :\"2.5\""));
    EXPECT_THAT(query, HasSubstr("latUser :\"-1.25\""));
  }
  // The plain directory query leaves the search argument out altogether instead of sending an
  // empty one.
  EXPECT_THAT(sent[0], ::testing::Not(HasSubstr("search")));
  EXPECT_THAT(sent[1], HasSubstr("\"chair\""));
}

TEST_F(StoresDirectoryTest, ASearchShowsTheResetButtonBeforeItsReplyAndResetListsTheNearbyStores) {
  answerWith(R"({"data":{"stors":[)" + store("1", "A") + "]}}");
  page().getStores();
  ASSERT_TRUE(settle());

  page().getStores("a");
  // Checked before the reply is in: the buttons change and the old items go as soon as the search
  // starts.
  EXPECT_TRUE(page().resetSearchButton->activeSelf());
  EXPECT_FALSE(page().panelButton->activeSelf());
  EXPECT_EQ(page().ContentHolderUI->childCount(), 0u);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(page().resetSearchButton->activeSelf());

  page().Click_Reset_Search();
  EXPECT_FALSE(page().resetSearchButton->activeSelf());
  EXPECT_TRUE(page().panelButton->activeSelf());
  ASSERT_TRUE(settle());
  EXPECT_THAT(itemNames(), ElementsAre("A"));
  // The first list, the search and the reset make three requests. The ASSERT also guards the index
  // used below.
  ASSERT_EQ(queries().size(), 3u);
  EXPECT_THAT(queries()[2], ::testing::Not(HasSubstr("search")));
}

// The search bar's text goes out as typed; an empty one closes the page and sends nothing.
TEST_F(StoresDirectoryTest, GoSendsTheTypedTextUnchangedAndAnEmptyTextNothing) {
  auto& search = *ui().SearchingPageUI->getComponent<SearchPageScript>();
  answerWith(R"({"data":{"stors":[]}})");
  // The last text shows the escaping: its two quotes become \" inside the GraphQL string, while
  // the accented letter goes out as its plain UTF-8 bytes.
  const struct {
    const char* typed;
    bool sent;
    const char* literal;  // the search value as a GraphQL string
  } cases[] = {{"", false, ""},
               {"   ", true, R"("   ")"},
               {"caf\xC3\xA9 \"x\"", true, "\"caf\xC3\xA9 \\\"x\\\"\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The count runs on across the cases, so each case compares with its own starting value.
    const std::size_t before = server.requestCount();
    ui().SearchingOn();
    search.SearchingBarText->setText(c.typed);
    search.Click_Go();
    EXPECT_EQ(activePage(), "StoresPageUI");
    EXPECT_FALSE(ui().SearchingPageUI->activeSelf());
    // Tells the cases apart at once: a sent search puts the loading page up, an empty text just
    // closes the search page. Three blanks count as a text.
    EXPECT_EQ(loading(), c.sent);
    ASSERT_TRUE(settle());
    ASSERT_EQ(server.requestCount(), before + (c.sent ? 1 : 0));
    if (c.sent) {
      EXPECT_THAT(queries().back(), HasSubstr(std::string("search :") + c.literal));
    }
  }
  EXPECT_THAT(logTexts(), ::testing::Contains("searchQuery:.length: 0"));
  EXPECT_THAT(logTexts(), ::testing::Contains("searchQuery:   .length: 3"));
  // The length counts the accented letter once: c, a, f, é, a blank, a quote, x and a quote make
  // 8, although the text takes 9 bytes in UTF-8.
  EXPECT_THAT(logTexts(), ::testing::Contains("searchQuery:caf\xC3\xA9 \"x\".length: 8"));
}

TEST_F(StoresDirectoryTest, TheShellsHomeButtonReloadsUntilTheDirectoryIsLoaded) {
  // An empty body cannot be read, so the directory stays unloaded and the next press of the home
  // button has a reason to ask again.
  answerWith("");
  // Leaves the directory first, so that GoHome is pressed from another page.
  ui().GoMainArticlesHome();
  ui().GoHome();
  ASSERT_TRUE(settle());
  EXPECT_EQ(server.requestCount(), 1u);
  ui().GoMainArticlesHome();
  ui().GoHome();
  ASSERT_TRUE(settle());
  EXPECT_EQ(server.requestCount(), 2u);

  answerWith(R"({"data":{"stors":[]}})");
  ui().GoHome();  // on the directory: reloads
  ASSERT_TRUE(settle());
  ui().GoMainArticlesHome();
  ui().GoHome();  // loaded, elsewhere: shows what it holds
  ASSERT_TRUE(settle());
  // Still 3: the last press came from another page with the directory loaded, so it sent nothing.
  EXPECT_EQ(server.requestCount(), 3u);
}

}  // namespace
}  // namespace habitaro
