// MyApi's requests and callbacks against a scripted HTTP server.

#include "backend/my_api.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/json/json_value.h"
#include "platform/preferences.h"
#include "support/app_fixture.h"
#include "support/test_http_server.h"

namespace habitaro {
namespace {

using testing::TestHttpRequest;
using testing::TestHttpResponse;

// Gives each test a scripted server and an app launched against it. The route from SetUp answers
// with an empty data object until a test sets its own handler for the same path, so tests that
// check just the request need no answer of their own.
class MyApiTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    server_.route("/graphql", TestHttpResponse::text(200, R"({"data":{}})"));
    launchAt(server_.url("/graphql"));
  }
  // Tests for an endpoint that nobody listens on call this a second time from their body, after
  // SetUp has already launched once.
  void launchAt(const std::string& endpoint) { launchAgainst(endpoint); }

  // Passes `send` a callback that stores the text, checks that it did not run inside the call
  // itself, then runs frames until it has. The result stays empty if no callback came, so a test
  // that dereferences it relies on an answer. The callback writes to a local of this method and is
  // valid only until the method returns.
  std::optional<std::string> sendAndWait(const std::function<void(ResponseCallback)>& send) {
    std::optional<std::string> response;
    send([&](const std::string& text) { response = text; });
    EXPECT_FALSE(response.has_value()) << "the callback must come in a later frame";
    runUntil([&] { return response.has_value(); });
    return response;
  }

  // The "query" text of the last request, read back from its JSON body.
  std::string lastQuery() {
    const std::vector<TestHttpRequest> requests = server_.requests();
    // A placeholder text instead of a crash on back() of an empty vector: the comparison in the
    // test then fails and prints what was lacking.
    if (requests.empty()) return "(no request)";
    return JsonValue::parse(requests.back().body)["query"].text().value_or("(no query)");
  }

  testing::TestHttpServer server_;
};

// Covers the shape of the HTTP request as well as the token: the first call goes out with no token
// held, the second after a pair has been set.
TEST_F(MyApiTest, PostsOneQueryMemberWithTheTokenOnlyOnceOneIsHeld) {
  sendAndWait([&](ResponseCallback done) { api().GetMainArticles(done); });
  std::vector<TestHttpRequest> requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/graphql");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  // nullopt means that the header is absent altogether, not sent with an empty value.
  EXPECT_EQ(requests[0].header("Authorization"), std::nullopt);
  const JsonValue body = JsonValue::parse(requests[0].body);
  ASSERT_TRUE(body.isObject()) << requests[0].body;
  // Rebuilds the body from its "query" member alone, so a second member next to it would make the
  // texts differ.
  EXPECT_EQ(body.jsonText(), "{\"query\":" + body["query"].jsonText() + "}") << "one member only";
  // The tail of the expected text is taken from the query itself, so this pins just the head: the
  // first "id" field with its indent must follow directly after the ArticlesRand line.
  EXPECT_EQ(lastQuery(), "query MainArticles{\n    ArticlesRand{\n" +
                             lastQuery().substr(lastQuery().find("        id")));

  // Takes effect on the next request without a relaunch. Even a sign-in then carries the token,
  // behind the prefix "JWT ".
  api().updateTokensLocally("access-1", "refresh-1");
  sendAndWait([&](ResponseCallback done) { api().Login("a@b.c", "pw", done); });
  requests = server_.requests();
  EXPECT_EQ(requests.back().header("Authorization"), "JWT access-1");
  EXPECT_NE(lastQuery().find("tokenAuth(password:\"pw\",email:\"a@b.c\"){"), std::string::npos)
      << lastQuery();
  EXPECT_EQ(api().postedRequests(), 2u);
}

TEST_F(MyApiTest, HandWrittenStoreLookupsKeepTheirTextAndEscapeOutsideValues) {
  // The overload without a search text leaves the search argument out. Coordinates are written as
  // quoted text with up to seven significant digits and no trailing zeros: -7.5898432 becomes
  // -7.589843 and 0.0 becomes 0.
  sendAndWait([&](ResponseCallback done) { api().GetStores(-7.5898432f, 0.0f, done); });
  EXPECT_EQ(lastQuery(),
            "query storesQuery{\n    stors(  lonUser :\"-7.589843\", latUser :\"0\" ){\n"
            "             id\n        name\n        description\n        image\n        phone\n"
            "             location\n        emailStore\n    }\n}");
  sendAndWait([&](ResponseCallback done) { api().GetStores("a\"b", 1.5f, 2.25f, done); });
  // rfind with position 0 tests for a prefix. The field list after it is already pinned in full by
  // the first lookup, so here the arguments matter: search comes first, with its inner quote
  // written as \".
  EXPECT_EQ(lastQuery().rfind("query storesQuery{\n    stors(  search :\"a\\\"b\", lonUser "
                              ":\"1.5\", latUser :\"2.25\" ){",
                              0),
            0u)
      << lastQuery();
  // An id is written as the record gives it; one that tries to close the string stays inside it.
  sendAndWait([&](ResponseCallback done) { api().GetOneStore("12", done); });
  EXPECT_EQ(lastQuery().rfind("query GetOneStore{\n    OneStore( id :\"12\" ){\n", 0), 0u);
  sendAndWait([&](ResponseCallback done) { api().GetOneStore("1\"){x}#", done); });
  EXPECT_EQ(lastQuery().rfind("query GetOneStore{\n    OneStore( id :\"1\\\"){x}#\" ){", 0), 0u)
      << lastQuery();
  // Compares whole log entries, so the longitude, the latitude and both separators must match
  // exactly.
  EXPECT_NE(std::find(logTexts().begin(), logTexts().end(), "Getting for gps data:1.5@2.25@"),
            logTexts().end());
}

TEST_F(MyApiTest, CallbackGetsTheBodyWhateverTheStatusAndEmptyTextWithoutResponse) {
  server_.route("/graphql", TestHttpResponse::text(500, "<h1>down</h1>"));
  // The callback receives no status, so an error page arrives like any other text and the caller
  // has to judge the content itself.
  EXPECT_EQ(sendAndWait([&](ResponseCallback done) { api().GetMyStores(done); }), "<h1>down</h1>");

  // A body that breaks off is not handed over in part. The caller gets the same empty text as for
  // a refused connection below and cannot tell the two apart.
  server_.route("/graphql", TestHttpResponse::cut(R"({"data":{"me":null}})", 5,
                                                  testing::TestHttpEnding::Reset));
  EXPECT_EQ(sendAndWait([&](ResponseCallback done) { api().GetMyStores(done); }), "");

  launchAt("http://127.0.0.1:" + std::to_string(testing::closedPort()) + "/graphql");
  EXPECT_EQ(sendAndWait([&](ResponseCallback done) { api().GetMyStores(done); }), "");
}

// A server that closes its kept-alive connection instead of answering a mutation: every
// mutation reaches it once (libcurl would send it again on a new connection), and the page hears
// "no response". Queries still share one connection.
TEST_F(MyApiTest, MutationsGoOutOnceWhenAKeptAliveConnectionIsDroppedUnanswered) {
  // Chooses by the request body: mutations lose their connection without an answer, while queries
  // get a normal one and keep theirs open.
  server_.route("/graphql", [](const TestHttpRequest& request) {
    if (request.body.find("mutation ") != std::string::npos) {
      TestHttpResponse drop;
      drop.ending = testing::TestHttpEnding::Drop;
      return drop;
    }
    return TestHttpResponse::text(200, R"({"data":{}})");
  });
  sendAndWait([&](ResponseCallback done) { api().GetMainArticles(done); });
  sendAndWait([&](ResponseCallback done) { api().GetMyStores(done); });
  // Proves the precondition of the loop below: two queries in a row used one connection, so a
  // mutation sent after a query would find a kept-alive connection to reuse.
  EXPECT_EQ(server_.connectionsAccepted(), 1u);

  // Each name is searched for in the request bodies later on, so it must occur in its own mutation
  // and in no other request of this test.
  const std::vector<std::pair<const char*, std::function<void(ResponseCallback)>>> mutations = {
      {"tokenAuth", [&](ResponseCallback done) { api().Login("a@b.c", "pw", done); }},
      {"register", [&](ResponseCallback d) { api().Register("A", "a@b.c", "p", "p", "1", d); }},
      {"addStore",
       [&](ResponseCallback d) { api().CreateNewStore("S", "e", "p", "d", "a", "1", "2", "", d); }},
      {"AddArticles",
       [&](ResponseCallback d) { api().CreateNewArticle("1", "A", "Kids", "9", "d", {}, d); }},
      {"DeletArticle", [&](ResponseCallback done) { api().DeleteMyArticle("5", done); }},
  };
  for (const auto& [rootField, send] : mutations) {
    SCOPED_TRACE(rootField);
    // Each time a fresh read leaves a kept-alive connection behind first.
    sendAndWait([&](ResponseCallback done) { api().GetMainArticles(done); });
    EXPECT_EQ(sendAndWait(send), "");
    std::size_t sent = 0;
    // The server's list covers the whole test, so requests are counted by their root field. The
    // comparison adds 0 or 1 for each request, and a mutation that was sent again would give 2.
    for (const TestHttpRequest& request : server_.requests())
      sent += request.body.find(rootField) != std::string::npos;
    EXPECT_EQ(sent, 1u);
  }
}

// A backend that drips its answer slower than the minimum speed ends as no response.
TEST_F(MyApiTest, AnAnswerSlowerThanTheMinimumSpeedEndsAsNoResponse) {
  // The body has 28 bytes. Sent one at a time every 200 ms, it would take over five seconds at
  // about 5 bytes a second, far below the 1024 set below, so the one-second limit ends the
  // transfer first.
  TestHttpResponse drip = TestHttpResponse::text(200, R"({"data":{"ArticlesRand":[]}})");
  drip.pieceBytes = 1;
  drip.pieceInterval = std::chrono::milliseconds(200);
  server_.route("/graphql", drip);
  api().backendLowSpeedLimit = LowSpeedLimit{.bytesPerSecond = 1024, .seconds = 1};
  EXPECT_EQ(sendAndWait([&](ResponseCallback done) { api().GetMainArticles(done); }), "");
}

// The typed password is a secret from the moment it is sent: a server that echoes it back
// cannot bring it into the log.
TEST_F(MyApiTest, TypedPasswordsNeverReachTheLogEvenWhenEchoed) {
  // Echoes the request body, which brings the typed password back inside an otherwise normal
  // response.
  server_.route("/graphql", [](const TestHttpRequest& request) {
    return TestHttpResponse::text(200, request.body);
  });
  const std::string echoed =
      *sendAndWait([&](ResponseCallback done) { api().Login("a@b.c", "Sunny-Day-42", done); });
  const std::string registered = *sendAndWait(
      [&](ResponseCallback d) { api().Register("A", "a@b.c", "N3w-pass", "N3w-pass", "1", d); });
  // Without this the log checks could pass for nothing: it shows that the text about to be logged
  // really contains the password.
  ASSERT_NE(echoed.find("Sunny-Day-42"), std::string::npos);
  // The caller logs the raw text on purpose. Keeping the password out is the job of the log, not
  // of whoever writes to it.
  scene().log().warning("sign-in answer: " + echoed + " registration answer: " + registered);
  for (const std::string& text : logTexts()) {
    EXPECT_EQ(text.find("Sunny-Day-42"), std::string::npos) << text;
    EXPECT_EQ(text.find("N3w-pass"), std::string::npos) << text;
  }
}

// When the data folder takes no more writes, the user hears once that the session is not kept,
// instead of finding it lost at the next start.
TEST_F(MyApiTest, ASessionThatCannotBeSavedIsToldOnceWithAToast) {
  // A folder (not empty) in the preferences file's place refuses every save, for root as well.
  std::filesystem::create_directories(data_.path() / "preferences.json" / "blocker");
  // The tokens are still set in memory although the save fails, which is why IsLogedIn holds
  // below.
  api().updateTokensLocally("access-1", "refresh-1");
  frames(1);
  EXPECT_EQ(toastText(*ui().ToastMessageUI), MyApi::kSessionNotSavedToast);
  EXPECT_TRUE(api().IsLogedIn()) << "the session still holds for this run";

  // 360 frames are six seconds at 60 frames a second, so the first toast is gone and a second one
  // could not be mistaken for it.
  frames(6 * 60);  // the toast lasts 5 seconds
  EXPECT_EQ(toastText(*ui().ToastMessageUI, "hidden"), "hidden");
  // Both this and the logout change the session again while the folder still blocks the file,
  // giving a repeated toast two chances to appear.
  api().UpdateProfileUserLoacally(JsonValue::parse(R"({"pk":3})"));
  api().LogOut();
  frames(1);
  EXPECT_EQ(toastText(*ui().ToastMessageUI, "hidden"), "hidden") << "told once only";
}

TEST_F(MyApiTest, AMissingOperationLogsAnErrorAndSendsNothing) {
  // With no operations left to look up, the call has no query text to post.
  api().MyReference.queries.clear();
  bool called = false;
  api().GetMainArticles([&](const std::string&) { called = true; });
  // Gives a late callback or request time to show up before the checks that nothing happened.
  frames(3);
  // Unlike a failed connection, which calls back with empty text, an unknown operation does not
  // call back at all.
  EXPECT_FALSE(called);
  EXPECT_EQ(server_.requestCount(), 0u);
  EXPECT_EQ(api().postedRequests(), 0u);
  EXPECT_NE(logTexts().back().find("MainArticles"), std::string::npos) << logTexts().back();
}

// Both calls are made before a frame runs, so the second would spoil the first if the arguments
// were kept on the shared operation until sending.
TEST_F(MyApiTest, OverlappingCallsOfOneOperationKeepTheirOwnArguments) {
  std::vector<std::string> responses;
  api().GetMainArticles("Kids", [&](const std::string& text) { responses.push_back(text); });
  api().GetMainArticles("Kitchen", [&](const std::string& text) { responses.push_back(text); });
  ASSERT_TRUE(runUntil([&] { return responses.size() == 2; }));
  std::vector<std::string> collections;
  for (const TestHttpRequest& request : server_.requests()) {
    const std::string query = *JsonValue::parse(request.body)["query"].text();
    collections.push_back(query.substr(query.find("collection:")));
  }
  // The two requests may reach the server in either order. Sorting puts "Kids" before "Kitchen",
  // since d comes before t.
  std::sort(collections.begin(), collections.end());
  ASSERT_EQ(collections.size(), 2u);
  EXPECT_EQ(collections[0].substr(0, 20), "collection:\"Kids\"){\n");
  EXPECT_EQ(collections[1].substr(0, 23), "collection:\"Kitchen\"){\n");
}

TEST_F(MyApiTest, StoreAndArticleRequestsLogWhatTheySend) {
  // The owner of a new store comes from this profile: the number 7 turns up in the query as the
  // quoted text "7".
  api().profileUser = JsonValue::parse(R"({"pk":7})");
  sendAndWait([&](ResponseCallback done) {
    // The longitude is passed before the latitude, but the query names latStore first. The two
    // different values would expose a swap.
    api().CreateNewStore("Nordic", "n@shop.se", "+46", "Chairs", "Main St 1", "18.06", "59.33",
                         "iVBORw0K", done);
  });
  EXPECT_NE(lastQuery().find("addStore(description:\"Chairs\",name:\"Nordic\",emailStore:"
                             "\"n@shop.se\",location:\"Main St 1\",latStore:\"59.33\",lonStore:"
                             "\"18.06\",ownerId:\"7\",phone:\"+46\",image:\"iVBORw0K\")"),
            std::string::npos)
      << lastQuery();
  const std::vector<std::string> lines = logTexts();
  // Searches all lines for the prefix and the owner together, because the entry need not be the
  // last one.
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& line) {
                           return line.rfind("queryData: ", 0) == 0 &&
                                  line.find("ownerId:\"7\"") != std::string::npos;
                         }),
            lines.end());

  sendAndWait([&](ResponseCallback done) {
    api().CreateNewArticle("3", "Lamp", "other", "20", "warm", {"", "QUJD"}, done);
  });
  // Here the log line must be the last one and repeat the sent query in full.
  EXPECT_EQ(logTexts().back(), "newArticle query Data: " + lastQuery());
}

// The refresh at start and its failure path, which sends the user to the sign-in page.
class TokenRefreshTest : public MyApiTest {
 protected:
  // Puts a stored pair straight into the preferences, as an earlier run would have left it, then
  // refreshes against the given answer. The token in memory stays empty until a refresh succeeds.
  void refreshAgainst(TestHttpResponse response) {
    server_.route("/graphql", std::move(response));
    scene().preferences().setString("refreshToken", "stored-refresh");
    scene().preferences().setString("token", "stored-access");
    // Shows the loading page first, so that the failure path has something to take down.
    ui().LoadingOn();
    api().updateToken([&] { succeeded_ = true; });
    // Nothing is in flight before the request starts either, so the wait also needs the server to
    // have seen a request. The frame afterwards leaves room for what follows the answer.
    ASSERT_TRUE(
        runUntil([&] { return server_.requestCount() > 0 && scene().http().inFlight() == 0; }));
    frames(1);
  }
  // Shared by the failure tests. A failed refresh shows the sign-in page and a toast but leaves
  // the stored pair untouched, so the same refresh token can be used for another attempt.
  void expectFailurePath() {
    EXPECT_FALSE(succeeded_);
    EXPECT_EQ(activePage(), "LoginPageUI");
    EXPECT_EQ(history(), std::vector<std::string>{"FirstPageUI"});
    EXPECT_FALSE(ui().LoadingPageUI->activeSelf());
    EXPECT_TRUE(object("ToastMessageUI/messageObj").activeInHierarchy());
    EXPECT_EQ(object("ToastMessageUI/txt").getComponent<Text>()->text,
              "Please check yout internet connection and login!");
    EXPECT_EQ(scene().preferences().getString("refreshToken", "none"), "stored-refresh");
    EXPECT_EQ(scene().preferences().getString("token", "none"), "stored-access");
    EXPECT_TRUE(api().MyReference.token.empty());
    const std::vector<std::string> lines = logTexts();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("Refreshing the access token failed") != std::string::npos;
    }));
  }
  // Set by the callback of updateToken, which runs on success alone.
  bool succeeded_ = false;
};

TEST_F(TokenRefreshTest, SuccessStoresThePairSetsTheTokenThenCallsBack) {
  refreshAgainst(TestHttpResponse::text(
      200, R"({"data":{"refreshToken":{"token":"new-access","refreshToken":"new-refresh"}}})"));
  EXPECT_TRUE(succeeded_);
  // The query travels inside a JSON string, so its quotes appear in the body with a backslash
  // before them.
  EXPECT_NE(server_.requests()[0].body.find(R"(refreshToken(refreshToken:\"stored-refresh\"))"),
            std::string::npos);
  EXPECT_EQ(scene().preferences().getString("refreshToken", "none"), "new-refresh");
  EXPECT_EQ(scene().preferences().getString("token", "none"), "new-access");
  EXPECT_EQ(api().MyReference.token, "new-access");
  // A further request shows that the new token is used at once, not just stored.
  sendAndWait([&](ResponseCallback done) { api().GetMyStores(done); });
  EXPECT_EQ(server_.requests().back().header("Authorization"), "JWT new-access");
}

TEST_F(TokenRefreshTest, DataNullTakesTheFailurePath) {
  // Status 200 is not enough for success: the answer must hold the tokens.
  refreshAgainst(TestHttpResponse::text(200, R"({"data":null,"errors":[{"message":"x"}]})"));
  expectFailurePath();
}

TEST_F(TokenRefreshTest, MissingTokensTakeTheFailurePath) {
  // Half a pair counts as a failure. The usable "r" must not replace the stored refresh token,
  // which expectFailurePath checks.
  refreshAgainst(TestHttpResponse::text(
      200, R"({"data":{"refreshToken":{"token":null,"refreshToken":"r"}}})"));
  expectFailurePath();
}

TEST_F(TokenRefreshTest, NoConnectionTakesTheFailurePathAndTheToastLastsTwoSeconds) {
  // refreshAgainst cannot serve here, because it waits for a request to reach the server and this
  // endpoint receives none. The page change is the signal instead.
  launchAt("http://127.0.0.1:" + std::to_string(testing::closedPort()) + "/graphql");
  scene().preferences().setString("refreshToken", "stored-refresh");
  scene().preferences().setString("token", "stored-access");
  api().updateToken([&] { succeeded_ = true; });
  ASSERT_TRUE(runUntil([&] { return activePage() == "LoginPageUI"; }));
  expectFailurePath();
  // Half a second of fade in, two seconds shown, half a second of fade out, at 60 frames a second.
  frames(140);
  // The toast takes 30 + 120 + 30 = 180 frames in all. After 140 it is still in its shown phase,
  // and 60 more make 200, past the end.
  EXPECT_TRUE(object("ToastMessageUI/messageObj").activeInHierarchy());
  frames(60);
  EXPECT_FALSE(object("ToastMessageUI/messageObj").activeInHierarchy());
}

TEST_F(MyApiTest, FirstLaunchHasNoSessionAndSendsNothing) {
  EXPECT_FALSE(api().IsLogedIn());
  EXPECT_FALSE(api().LoadSavedProfileUser());
  EXPECT_FALSE(api().profileUser.present());
  // A few frames for a refresh to start by itself; without a stored session none may be sent.
  frames(5);
  EXPECT_EQ(server_.requestCount(), 0u);
}

}  // namespace
}  // namespace habitaro
