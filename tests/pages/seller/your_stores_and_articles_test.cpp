// The seller's pages against stores replies the demo catalogue does not hold: a store without
// articles, an article without pictures, broken records and refused deletions. A small server
// answers the stores query and the deletion with the replies under test.

#include <gtest/gtest.h>

#include <mutex>

#include "backend/my_api.h"
#include "pages/seller/your_article_object.h"
#include "pages/seller/your_articles_page_script.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "support/app_fixture.h"
#include "support/test_http_server.h"

namespace habitaro {
namespace {

constexpr const char* kStores = R"({"data":{"me":{"pk":5,"storeSet":[
  {"id":"11","name":"Empty Shop","image":"IMAGE","articlesSet":[]},
  {"id":"12","name":"Full Shop","image":"IMAGE","articlesSet":[
    {"id":"a1","name":"Lamp","price":"120","imageArticle":[]},
    {"id":"a2","name":"Shelf","price":"99.50","imageArticle":["IMAGE"]},
    {"id":"a3","price":"1"},
    {"id":"a4","name":"Rug","price":"300","imageArticle":["IMAGE"]}]}]}}})";

class YourStoresAndArticlesTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    server_.route("/picture.png", testing::TestHttpResponse::text(404, "gone"));
    setReplies(kStores, R"({"data":{"DeletArticle":{"ok":true}}})");
    launchAgainst(server_.url("/graphql"));
    api().profileUser = JsonValue::parse(R"({"pk":5,"fullName":"S","email":"s@shop.ma"})");
    ui().SetActivePageTo(ui().ProfilePageUI.get(), false);
  }
  // The stores reply (IMAGE stands for a picture URL of this server) and the deletion reply.
  void setReplies(std::string stores, std::string deletion) {
    for (std::size_t at = stores.find("IMAGE"); at != std::string::npos;
         at = stores.find("IMAGE")) {
      stores.replace(at, 5, server_.url("/picture.png"));
    }
    server_.route("/graphql", [stores, deletion](const testing::TestHttpRequest& request) {
      const bool isDeletion = request.body.find("DeleteMyArticle") != std::string::npos;
      return testing::TestHttpResponse::text(200, isDeletion ? deletion : stores);
    });
  }
  void openStores() {
    tap("ProfilePageUI/Click_YourStores_Button");
    ASSERT_TRUE(settle());
  }
  GameObject& storeList() { return object("YourStoresUI/ContentHolderUI"); }
  GameObject& articleList() { return object("YourArticlesUI/ContentHolderUI"); }
  YourArticlesPageScript& articlesPage() {
    return *ui().YourArticlesUI->getComponent<YourArticlesPageScript>();
  }
  std::string errorToast() { return toastText(*ui().ToastMessageUI, "(hidden)"); }
  std::string itemName(std::size_t index) {
    return articleList().child(index).getComponent<YourArticleObject>()->articleName->text;
  }
  std::size_t deletionsSent() {
    std::size_t count = 0;
    for (const auto& request : server_.requests())
      count += request.body.find("DeleteMyArticle") != std::string::npos;
    return count;
  }

  testing::TestHttpServer server_;
};

TEST_F(YourStoresAndArticlesTest, StoresWithAndWithoutArticles) {
  openStores();
  ASSERT_EQ(activePage(), "YourStoresUI");
  ASSERT_EQ(storeList().childCount(), 2u);
  EXPECT_EQ(errorToast(), "(hidden)");

  tap("YourStoresUI/ContentHolderUI/#0");
  EXPECT_EQ(activePage(), "YourArticlesUI");
  EXPECT_TRUE(object("YourArticlesUI/noArticleFound").activeSelf());
  EXPECT_EQ(articleList().childCount(), 0u);

  tap("UIButtomMenu/Click_back");
  tap("YourStoresUI/ContentHolderUI/#1");
  EXPECT_FALSE(object("YourArticlesUI/noArticleFound").activeSelf());
  // The record without a name is left out; the others are all listed, prices without currency.
  ASSERT_EQ(articleList().childCount(), 3u);
  EXPECT_EQ(itemName(0), "Lamp");
  EXPECT_EQ(itemName(2), "Rug");
  auto& shelf = *articleList().child(1).getComponent<YourArticleObject>();
  EXPECT_EQ(shelf.articlePrice->text, "99.50");
  EXPECT_EQ(shelf.id, "a2");
  EXPECT_EQ(shelf.articleProperties["name"].text(), "Shelf");
  // A record without pictures shows the error picture at once; a picture that cannot be
  // downloaded ends there too, after its retries.
  auto& lamp = *articleList().child(0).getComponent<YourArticleObject>();
  EXPECT_EQ(lamp.articleImage->texture, api().ErrorImg);
  ASSERT_TRUE(settle());
  EXPECT_EQ(shelf.articleImage->texture, api().ErrorImg);
}

TEST_F(YourStoresAndArticlesTest, DeletionNeedsAPendingItemAndAnOkReply) {
  openStores();
  tap("YourStoresUI/ContentHolderUI/#1");
  ASSERT_EQ(articleList().childCount(), 3u);
  GameObject& popUp = object("YourArticlesUI/DeleteConfirmationPopUp");

  // Confirming with nothing pending sends nothing.
  articlesPage().Click_deleteArticleConfirmation();
  frames(2);
  EXPECT_EQ(deletionsSent(), 0u);
  EXPECT_FALSE(ui().LoadingPageUI->activeSelf());

  // Refused: the item stays, and stays pending.
  setReplies(kStores, R"({"data":{"DeletArticle":{"ok":false}}})");
  tap("YourArticlesUI/ContentHolderUI/#2/Click_deleteArticle");
  EXPECT_TRUE(popUp.activeSelf());
  tap("YourArticlesUI/Click_deleteArticleConfirmation");
  ASSERT_TRUE(settle());
  EXPECT_EQ(deletionsSent(), 1u);
  EXPECT_EQ(errorToast(), "Error deleting the article! please try again.");
  EXPECT_FALSE(popUp.activeSelf());
  EXPECT_EQ(articleList().childCount(), 3u);
  ASSERT_TRUE(articlesPage().ToDeleteArticle);
  EXPECT_EQ(articlesPage().ToDeleteArticle->id, "a4");

  // An unreadable reply: the same toast and an error in the log.
  setReplies(kStores, "");
  articlesPage().Click_deleteArticleConfirmation();
  ASSERT_TRUE(settle());
  EXPECT_EQ(deletionsSent(), 2u);
  EXPECT_EQ(articleList().childCount(), 3u);
  EXPECT_EQ(errorToast(), "Error deleting the article! please try again.");
  EXPECT_NE(logTexts().back().find("DeletArticle"), std::string::npos) << logTexts().back();

  // Deleting every article leaves the list empty without the no-articles note.
  setReplies(kStores, R"({"data":{"DeletArticle":{"ok":true}}})");
  while (articleList().childCount() > 0) {
    tap("YourArticlesUI/ContentHolderUI/#0/Click_deleteArticle");
    tap("YourArticlesUI/Click_deleteArticleConfirmation");
    ASSERT_TRUE(settle());
    ASSERT_FALSE(articlesPage().ToDeleteArticle);
  }
  EXPECT_EQ(deletionsSent(), 5u);
  EXPECT_FALSE(object("YourArticlesUI/noArticleFound").activeSelf());
  EXPECT_FALSE(popUp.activeSelf());
  // The store's record is left as it came: it still lists all four.
  EXPECT_EQ(articlesPage().StoreArticles.size(), 4u);
}

TEST_F(YourStoresAndArticlesTest, BrokenStoresRepliesKeepWhatWasShown) {
  openStores();
  ASSERT_EQ(storeList().childCount(), 2u);

  // No storeSet: the toast, and the items of the last reply stay.
  setReplies(R"({"data":{"me":null}})", "");
  ui().SetActivePageTo(ui().ProfilePageUI.get(), false);
  openStores();
  EXPECT_EQ(errorToast(), "An error accured, please try again!");
  EXPECT_EQ(storeList().childCount(), 2u);
  EXPECT_FALSE(ui().LoadingPageUI->activeSelf());

  // A record without its picture ends the list there, with the ones before it shown.
  setReplies(R"({"data":{"me":{"storeSet":[{"id":"1","name":"One","image":"IMAGE"},)"
             R"({"id":"2","name":"Two"},{"id":"3","name":"Three","image":"IMAGE"}]}}})",
             "");
  ui().SetActivePageTo(ui().ProfilePageUI.get(), false);
  openStores();
  ASSERT_EQ(storeList().childCount(), 1u);
  EXPECT_EQ(storeList().child(0).child(0).getComponent<Text>()->text, "One");
  EXPECT_EQ(errorToast(), "An error accured, please try again!");

  // An empty storeSet empties the page, with no message.
  setReplies(R"({"data":{"me":{"storeSet":[]}}})", "");
  ui().SetActivePageTo(ui().ProfilePageUI.get(), false);
  for (int i = 0; i < 60 * 5; ++i)
    scene().runFrame();
  openStores();
  EXPECT_EQ(storeList().childCount(), 0u);
  EXPECT_EQ(errorToast(), "(hidden)");
}

TEST_F(YourStoresAndArticlesTest, TheGuestTestComparesTheExactAddress) {
  // Differing in letter case only, the address is not the guest account's.
  api().profileUser = JsonValue::parse(R"({"pk":2,"email":"Guest@habitaro.app"})");
  openStores();
  EXPECT_EQ(activePage(), "YourStoresUI");
  EXPECT_EQ(storeList().childCount(), 2u);

  api().profileUser = JsonValue::parse(R"({"pk":2,"email":"guest@habitaro.app"})");
  ui().SetActivePageTo(ui().ProfilePageUI.get(), false);
  const std::size_t before = api().postedRequests();
  tap("ProfilePageUI/Click_YourStores_Button");
  frames(2);
  EXPECT_EQ(api().postedRequests(), before);
  EXPECT_EQ(activePage(), "ProfilePageUI");
  EXPECT_FALSE(ui().LoadingPageUI->activeSelf());
}

}  // namespace
}  // namespace habitaro
