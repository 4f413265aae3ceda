/*
 * Checks the page of one store and the article list behind it: which taps send a request, which
 * replies are kept, and what is shown when a reply or a device link fails. The fixture feeds a
 * fixed directory reply to the stores page and taps its first item, which hands the record to the
 * store page. A tap on a room type then posts a request to the scripted server, and a readable
 * reply is kept in RoomData under that room's index and drawn by the articles page. Tests set the
 * server's answer before the tap and call settle before they look at the result.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "pages/catalogue/article_object.h"
#include "pages/catalogue/articles_page_script.h"
#include "pages/catalogue/by_rooms_page_script.h"
#include "pages/catalogue/room_item_texts.h"
#include "pages/catalogue/store_object.h"
#include "pages/catalogue/stores_page_script.h"
#include "platform/device/stand_in_devices.h"
#include "platform/ui/raw_image.h"
#include "support/app_fixture.h"
#include "support/scripted_graphql.h"

namespace habitaro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The e-mail and the phone number contain blanks on purpose: the link tests need texts that any
// trimming or escaping would change. The empty image makes the page fall back to the error
// picture.
constexpr const char* kStores =
    R"({"data":{"stors":[{"id":"s1","name":"Dar Tazi","description":"Lamps","image":"",)"
    R"("phone":"+212 522 44 08 39","location":"7 Rue Tahar Sebti","emailStore":"dar tazi@x.ma"}]}})";
constexpr const char* kToast = "Please check your internet connection";

// Wraps comma-separated records in a reply; an empty string gives a valid reply with no articles.
std::string articles(const std::string& records) {
  return R"({"data":{"Articles":[)" + records + "]}}";
}
// The texts go in without JSON escaping, so they must not contain quotes or backslashes. The price
// is a JSON string, which lets "349.90" keep its last zero.
std::string article(const std::string& id, const std::string& name, const std::string& price) {
  return R"({"id":")" + id + R"(","name":")" + name + R"(","price":")" + price +
         R"(","imageArticle":[]})";
}

// The store page of one store (from a directory reply), against a backend whose answer the test
// sets, or against a port where nothing listens.
class RoomPagesTest : public testing::AppFixture {
 protected:
  void openStorePage(const std::string& endpoint) {
    launchAgainst(endpoint);
    ui().SetActivePageTo(ui().StoresPageUI.get(), false, true, true);
    auto& stores = *ui().StoresPageUI->getComponent<StoresPageScript>();
    // The reply goes straight to its handler, so opening the page posts nothing and the request
    // counts in the tests start at 0.
    stores.WhenGotStoresResults(kStores);
    stores.ContentHolderUI->child(0).getComponent<StoreObject>()->Click_Store_Button();
    frames(1);
  }
  void answerWith(std::string body) { server.answerWith(std::move(body)); }
  ByRoomsPageScript& page() { return *ui().ByRoomPageUI->getComponent<ByRoomsPageScript>(); }
  ArticlesPageScript& list() { return *ui().ArticlesPageUI->getComponent<ArticlesPageScript>(); }
  std::vector<std::string> itemTexts(std::size_t index) {
    std::vector<std::string> texts;
    for (Text* text : roomItemTexts(list().ContentHolderUI->child(index)))
      texts.push_back(text->text);
    return texts;
  }
  std::string toast() { return toastText(*ui().ToastMessageUI); }
  // The extra frame lets the page change take effect before the next tap.
  void back() {
    ui().BackToPreviousPage(false);
    frames(1);
  }

  testing::ScriptedGraphQl server;
};

TEST_F(RoomPagesTest, TheStorePageShowsTheRecordAndAsksForNoRoomYet) {
  openStorePage(server.url("/graphql"));
  EXPECT_EQ(activePage(), "ByRoomPageUI");
  EXPECT_EQ(page().storeName->text, "Dar Tazi");
  EXPECT_EQ(page().storeDescription->text, "Lamps");
  EXPECT_EQ(page().storePhone->text, "+212 522 44 08 39");
  EXPECT_EQ(page().storeAddress->text, "7 Rue Tahar Sebti");
  EXPECT_EQ(page().storeEmail->text, "dar tazi@x.ma");
  EXPECT_EQ(page().storeImage->texture, api().ErrorImg);
  EXPECT_EQ(page().activeStore->id, "s1");
  // Waiting first gives a request that should not be there the time to reach the server before the
  // count is read.
  ASSERT_TRUE(settle());
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(RoomPagesTest, EachRoomIsAskedForOncePerVisit) {
  openStorePage(server.url("/graphql"));
  answerWith(articles(article("a1", "Lamp", "1200")));
  page().Click_Room_Type(3);
  ASSERT_TRUE(settle());
  EXPECT_EQ(activePage(), "ArticlesPageUI");
  EXPECT_THAT(history(), ElementsAre("StoresPageUI", "ByRoomPageUI"));
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_THAT(server.requests()[0].body, HasSubstr("Kitchen"));
  EXPECT_THAT(server.requests()[0].body, HasSubstr("s1"));
  EXPECT_FALSE(page().RoomData[3].empty());

  back();
  answerWith(articles(""));  // a second request would empty the list
  page().Click_Room_Type(3);
  ASSERT_TRUE(settle());
  EXPECT_EQ(server.requestCount(), 1u);
  // One item, although the server would now send none: the list was drawn from the kept reply.
  EXPECT_EQ(list().ContentHolderUI->childCount(), 1u);

  back();
  page().Click_Room_Type(4);  // another room: its own request
  ASSERT_TRUE(settle());
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_THAT(server.requests()[1].body, HasSubstr("other"));

  // A new visit, even of the same store, forgets the kept replies.
  back();
  // The page is handed the very record it already shows, which proves that the call itself clears
  // the replies and not a change of store.
  page().setActiveStore(*page().activeStore);
  EXPECT_THAT(page().RoomData, ::testing::Each(""));
  page().Click_Room_Type(3);
  ASSERT_TRUE(settle());
  EXPECT_EQ(server.requestCount(), 3u);
}

// A reply that holds no data.Articles is not kept: the store page stays with the toast, and the
// next tap asks again.
TEST_F(RoomPagesTest, AnUnreadableRoomReplyIsToastedAndAskedForAgain) {
  openStorePage(server.url("/graphql"));
  // Grouped by how they fail: no JSON at all, JSON without a list at data.Articles, and lists in
  // which no record has usable texts. An empty list is not among them, because that counts as a
  // readable answer.
  const char* replies[] = {"", "oops", R"({"data":null})", R"({"data":{"Articles":{}}})",
                           R"({"errors":[{"message":"x"}],"data":{}})",
                           // Records of the wrong types: nothing could be shown of them.
                           R"({"data":{"Articles":[{"id":1,"name":["Bed"],"price":900}]}})",
                           R"({"data":{"Articles":[7,"a",null]}})"};
  std::size_t asked = 0;
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    answerWith(reply);
    page().Click_Room_Type(1);
    ASSERT_TRUE(settle());
    // Exactly one more request per tap: the failed reply before it was not reused, and the page
    // did not repeat the request by itself.
    EXPECT_EQ(server.requestCount(), ++asked);
    EXPECT_EQ(activePage(), "ByRoomPageUI");
    EXPECT_FALSE(ui().LoadingPageUI->activeSelf());
    EXPECT_EQ(toast(), kToast);
    // The slot has to stay empty, because a filled one would be taken as the room's answer on the
    // next tap.
    EXPECT_EQ(page().RoomData[1], "");
  }
  // The same room works as soon as the answer is readable, so the failures before it leave nothing
  // behind that blocks it.
  answerWith(articles(article("a1", "Bed", "900")));
  page().Click_Room_Type(1);
  ASSERT_TRUE(settle());
  EXPECT_EQ(server.requestCount(), asked + 1);
  EXPECT_EQ(activePage(), "ArticlesPageUI");
}

TEST_F(RoomPagesTest, WithoutAConnectionTheStorePageStaysAndTheNextTapAsksAgain) {
  openStorePage("http://127.0.0.1:" + std::to_string(testing::closedPort()) + "/graphql");
  for (int attempt = 0; attempt < 2; ++attempt) {
    page().Click_Room_Type(0);
    // Read before settle, while the request is still open; afterwards the loading page must be
    // gone again.
    EXPECT_TRUE(ui().LoadingPageUI->activeSelf());
    ASSERT_TRUE(settle());
    // Counted on the app's side, since no server is there to count. The second round expects 2,
    // which shows that the failed first attempt did not block the tap.
    EXPECT_EQ(api().postedRequests(), static_cast<std::uint64_t>(attempt + 1));
    EXPECT_EQ(activePage(), "ByRoomPageUI");
    EXPECT_EQ(toast(), kToast);
    EXPECT_FALSE(ui().LoadingPageUI->activeSelf());
  }
}

TEST_F(RoomPagesTest, ArticleItemsShowNamePriceAndCurrencyAndTheNoteOnlyForAnEmptyRoom) {
  openStorePage(server.url("/graphql"));
  answerWith(articles(""));
  page().Click_Room_Type(2);
  ASSERT_TRUE(settle());
  EXPECT_EQ(activePage(), "ArticlesPageUI");
  EXPECT_EQ(list().ContentHolderUI->childCount(), 0u);
  EXPECT_TRUE(list().NoArticlesText->activeSelf());

  // A record without its name is left out; the others are shown in order.
  list().renderArticles(
      JsonValue::parse(articles(article("a1", "Crib", "1200") + R"(,{"id":"a2","price":"5"},)" +
                                article("a3", "Desk", "349.90")))["data"]["Articles"]);
  EXPECT_FALSE(list().NoArticlesText->activeSelf());
  ASSERT_EQ(list().ContentHolderUI->childCount(), 2u);
  EXPECT_THAT(itemTexts(0), ElementsAre("Crib", "1200DH"));
  EXPECT_THAT(itemTexts(1), ElementsAre("Desk", "349.90DH"));
  GameObject& first = list().ContentHolderUI->child(0);
  EXPECT_EQ(first.getComponent<ArticleObject>()->id, "a1");
  EXPECT_EQ(first.getComponent<ArticleObject>()->ArticleProperties["name"].text(), "Crib");
  EXPECT_EQ(first.getComponentInChildren<RawImage>(true)->texture, api().ErrorImg);

  // The currency is joined to the price as it is, leading blank included, and is read when the
  // list is drawn: the same record changes from "1200DH" to "1200 EUR".
  list().currency = " EUR";
  list().renderArticles(
      JsonValue::parse(articles(article("a1", "Crib", "1200")))["data"]["Articles"]);
  // One item and not three: drawing the list again replaces the earlier items.
  ASSERT_EQ(list().ContentHolderUI->childCount(), 1u);
  EXPECT_THAT(itemTexts(0), ElementsAre("Crib", "1200 EUR"));
}

TEST_F(RoomPagesTest, RoomIndicesOutsideTheFiveTypesAskForNothing) {
  openStorePage(server.url("/graphql"));
  // The valid indices are 0 to 4, so these are the nearest value on either side and one far
  // outside.
  for (int typeN : {-1, 5, 99}) {
    page().Click_Room_Type(typeN);
    EXPECT_FALSE(ui().LoadingPageUI->activeSelf());
  }
  ASSERT_TRUE(settle());
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(activePage(), "ByRoomPageUI");
}

TEST_F(RoomPagesTest, MailAndPhoneButtonsOpenTheRecordsTextsExactly) {
  openStorePage(server.url("/graphql"));
  auto& opener = dynamic_cast<RecordingUrlOpener&>(scene().urlOpener());
  page().SendEmail_click();
  // The blank stays a blank: the link is the prefix plus the record's text, with no
  // percent-encoding. The phone link below keeps its blanks and plus sign in the same way.
  EXPECT_EQ(opener.lastUrl(), "mailto:dar tazi@x.ma");
  page().CallPhone_click();
  EXPECT_EQ(opener.lastUrl(), "tel://+212 522 44 08 39");
  EXPECT_EQ(opener.opened(), 2);
  // A toast for a failed link would be up by now, as the next test waits the same two frames for
  // one.
  frames(2);
  EXPECT_EQ(toast(), "");
}

// A device that cannot open the link (a desktop without a mail program or a dialler): the toast
// gives the user the address or the number to use some other way.
TEST_F(RoomPagesTest, ALinkTheDeviceCannotOpenShowsItsAddressOrNumberInAToast) {
  openStorePage(server.url("/graphql"));
  dynamic_cast<RecordingUrlOpener&>(scene().urlOpener()).setDeviceOpensLinks(false);
  const struct {
    // A pointer to the click method, so both buttons go through the same steps below.
    void (ByRoomsPageScript::*click)();
    const char* toast;
  } cases[] = {
      {&ByRoomsPageScript::SendEmail_click,
       "No mail app could be opened. The store's e-mail: dar tazi@x.ma"},
      {&ByRoomsPageScript::CallPhone_click,
       "No phone app could be opened. The store's number: +212 522 44 08 39"},
  };
  for (const auto& c : cases) {
    (page().*c.click)();
    frames(2);
    EXPECT_EQ(toast(), c.toast);
  }
}

}  // namespace
}  // namespace habitaro
