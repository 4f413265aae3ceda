// MyApi against the reference backend: what the app writes is read back by the backend's own
// GraphQL parser, and the session flows run for real.

#include <gtest/gtest.h>

#include "platform/preferences.h"
#include "support/app_fixture.h"
#include "support/reference_backend.h"

namespace habitaro {
namespace {

// Sign-in data of an account the reference backend accepts. The password is also among the texts
// that must not turn up in the log.
constexpr const char* kGuestEmail = "guest@habitaro.app";
constexpr const char* kGuestPassword = "Gu3stHabit4r";

// Runs the app against a backend of its own for each test. The backend is a member, so it is
// already constructed when SetUp asks for its endpoint. Tests look at a call from both ends: the
// response that reaches the callback and the request as the backend parsed it.
class MyApiBackendTest : public testing::AppFixture {
 protected:
  void SetUp() override { launchAgainst(backend_.endpoint()); }

  // Posts through `send` and waits for the callback; the response text.
  std::string roundTrip(const std::function<void(ResponseCallback)>& send) {
    // The optional tells an empty response from a callback that never came. The lambda writes to
    // this local by reference, which is why the function waits here before returning.
    std::optional<std::string> response;
    send([&](const std::string& text) { response = text; });
    EXPECT_TRUE(runUntil([&] { return response.has_value(); })) << "no callback";
    return response.value_or("");
  }

  // The last request the backend received.
  JsonValue lastRequest() {
    // An empty list gives an absent value, since back() on an empty vector is undefined.
    const std::vector<JsonValue> requests = backend_.requests();
    return requests.empty() ? JsonValue() : requests.back();
  }

  testing::ReferenceBackend backend_;
};

TEST_F(MyApiBackendTest, EveryTextArrivesAsTheSameStringValue) {
  // Within each run of 64 characters the factor 7 visits every letter once, as 7 and 64 share no
  // divisor, and i / 64 moves the start of the next run on by one. Index 0 gives A, index 1 gives
  // H and index 64 gives B, so a lost or repeated run of 64 would change the text.
  const std::string longBase64 = [] {
    std::string text;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 600'000; ++i)
      text += alphabet[(i * 7 + i / 64) % 64];
    return text + "==";
  }();
  // The samples hold characters that could end a string or a document early if left unescaped,
  // UTF-8 sequences of two to four bytes, an empty text and one of more than 600,000 characters.
  const std::string texts[] = {
      "plain",
      "with \"double quotes\" inside",
      "back\\slash and \\\" both",
      "colon: here, and }{ braces ) (",
      "line\nbreak\r\nand\ttab",
      "non-ASCII: Wohnzimmer \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x9B\x8B "
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
      "",
      longBase64,
  };
  for (const std::string& text : texts) {
    // Only the first 60 bytes label a failure, or the long sample would flood the output.
    SCOPED_TRACE(text.substr(0, 60));
    roundTrip([&](ResponseCallback done) { api().ResetPasswordQuery(text, done); });
    JsonValue request = lastRequest();
    EXPECT_EQ(request["parseError"].jsonText(), "null");
    // The body has a single member, query: argument values travel inside the query text and not as
    // separate variables.
    EXPECT_EQ(request["body"].jsonText(), R"(["query"])");
    EXPECT_EQ(request["operations"].at(0)["name"].text(), "sendPasswordResetEmail");
    EXPECT_EQ(request["operations"].at(0)["arguments"]["email"].text(), text);

    // The first coordinate is the longitude, the second the latitude. Both arrive as strings,
    // -7.5898432f as "-7.589843".
    roundTrip([&](ResponseCallback done) { api().GetStores(text, -7.5898432f, 0.0f, done); });
    request = lastRequest();
    const JsonValue stores = request["operations"].at(0);
    EXPECT_EQ(stores["rootField"].text(), "stors");
    EXPECT_EQ(stores["arguments"]["search"].text(), text);
    EXPECT_EQ(stores["arguments"]["lonUser"].text(), "-7.589843");
    EXPECT_EQ(stores["arguments"]["latUser"].text(), "0");

    roundTrip([&](ResponseCallback done) { api().GetOneStore(text, done); });
    EXPECT_EQ(lastRequest()["operations"].at(0)["arguments"]["id"].text(), text);
    EXPECT_EQ(lastRequest()["operations"].size(), 1u);
  }
}

TEST_F(MyApiBackendTest, ArticleArgumentsKeepTheirOrderListsAndFixedValues) {
  // The profile is set by hand because the article takes its userid from there; no sign-in is
  // needed. The number 41 is sent as the string "41".
  api().profileUser = JsonValue::parse(R"({"pk":41,"fullName":"A","email":"a@b.c"})");
  roundTrip([&](ResponseCallback done) {
    api().CreateNewArticle("9", "Sofa \"Oslo\"", "LivingRoom", "1.299,00", "soft\nand wide",
                           {"Zmlyc3Q=", "", "dGhpcmQ="}, done);
  });
  const JsonValue operation = lastRequest()["operations"].at(0);
  EXPECT_EQ(operation["type"].text(), "mutation");
  EXPECT_EQ(operation["rootField"].text(), "AddArticles");
  const JsonValue arguments = operation["arguments"];
  // ArArticle and colors are not passed by the caller. Of the three pictures the empty middle one
  // is dropped, leaving two in their order, and the price stays the typed text, never parsed as a
  // number.
  const std::pair<const char*, const char*> expected[] = {
      {"ArArticle", R"("ar")"},
      {"colors", R"(["red"])"},
      {"StoreOwnerId", R"("9")"},
      {"userid", R"("41")"},
      {"name", R"("Sofa \"Oslo\"")"},
      {"collection", R"("LivingRoom")"},
      {"price", R"("1.299,00")"},
      {"description", R"("soft\nand wide")"},
      {"imageArticle", R"(["Zmlyc3Q=","dGhpcmQ="])"}};
  for (const auto& [name, value] : expected)
    EXPECT_EQ(arguments[name].jsonText(), value) << name;

  // With all pictures empty the argument is still sent, as an empty list and not as null.
  roundTrip([&](ResponseCallback done) {
    api().CreateNewArticle("9", "n", "Kids", "1", "d", {"", "", ""}, done);
  });
  EXPECT_EQ(lastRequest()["operations"].at(0)["arguments"]["imageArticle"].jsonText(), "[]");

  // The email doubles as the username, so it must arrive under both names.
  roundTrip([&](ResponseCallback done) {
    api().Register("Ann Lee", "ann@example.org", "pw1", "pw2", "+1 555", done);
  });
  const JsonValue registration = lastRequest()["operations"].at(0)["arguments"];
  EXPECT_EQ(registration["fullName"].text(), "Ann Lee");
  EXPECT_EQ(registration["email"].text(), "ann@example.org");
  EXPECT_EQ(registration["username"].text(), "ann@example.org");
  EXPECT_EQ(registration["phone"].text(), "+1 555");

  // Calls without arguments must parse to an empty object. The lambdas have different types, so
  // std::function lets them share a list.
  for (const auto& send : std::vector<std::function<void(ResponseCallback)>>{
           [&](ResponseCallback done) { api().GetMainArticles(done); },
           [&](ResponseCallback done) { api().GetMyStores(done); }}) {
    roundTrip(send);
    EXPECT_EQ(lastRequest()["operations"].at(0)["arguments"].jsonText(), "{}");
  }
}

TEST_F(MyApiBackendTest, SignInRefreshAndSignOutKeepTokensOutOfTheLog) {
  // Before any session, requests go without a token.
  const std::string signIn =
      roundTrip([&](ResponseCallback done) { api().Login(kGuestEmail, kGuestPassword, done); });
  EXPECT_EQ(lastRequest()["auth"].jsonText(), "null");
  const JsonValue result = JsonValue::parse(signIn)["data"]["tokenAuth"];
  // Fatal on purpose: the lines below dereference the token texts, which a refused sign-in need
  // not contain.
  ASSERT_EQ(result["success"].boolean(), true) << signIn;
  const std::string token = *result["token"].text();
  const std::string refreshToken = *result["refreshToken"].text();
  // These two calls open the session from the response: first the token pair, then the user that
  // came with it.
  api().updateTokensLocally(token, refreshToken);
  api().UpdateProfileUserLoacally(result["user"]);
  EXPECT_EQ(scene().preferences().getString("refreshToken", "none"), refreshToken);
  EXPECT_TRUE(api().IsLogedIn());
  ASSERT_TRUE(api().LoadSavedProfileUser());
  EXPECT_EQ(api().profileUser["email"].text(), kGuestEmail);

  // Afterwards every request carries it, sign-in included.
  roundTrip([&](ResponseCallback done) { api().Login(kGuestEmail, kGuestPassword, done); });
  EXPECT_EQ(lastRequest()["auth"]["valid"].boolean(), true);
  // A valid token is not enough; it must also belong to the account whose profile was stored.
  EXPECT_EQ(lastRequest()["auth"]["userPk"].integer(), api().profileUser["pk"].integer());

  // The refresh stores a new pair, hands the new token to the catalogue, then calls back.
  bool refreshed = false;
  // The check sits inside the callback because the order matters: a caller may send its next
  // request from there, and the catalogue must already hold the new token.
  api().updateToken([&] {
    refreshed = true;
    EXPECT_EQ(api().MyReference.token, api().currentToken_);
  });
  ASSERT_TRUE(runUntil([&] { return refreshed; }));
  const std::string newRefreshToken = scene().preferences().getString("refreshToken", "none");
  EXPECT_NE(newRefreshToken, refreshToken);
  EXPECT_EQ(scene().preferences().getString("token", "none"), api().MyReference.token);
  // Copied now, since signing out clears the token and the log search at the end still needs it.
  const std::string newToken = api().MyReference.token;
  roundTrip([&](ResponseCallback done) { api().GetMyStores(done); });
  EXPECT_EQ(lastRequest()["auth"]["valid"].boolean(), true);

  // Signing out leaves no credential nor profile behind: the next sign-in goes out without the
  // old account's token.
  api().LogOut();
  EXPECT_FALSE(api().IsLogedIn());
  // The fallback differs from the stored word, which shows that signing out writes "none" under
  // each key and doesn't just remove it.
  for (const char* key : {"refreshToken", "token", "profileUser"})
    EXPECT_EQ(scene().preferences().getString(key, "missing"), "none") << key;
  EXPECT_FALSE(api().LoadSavedProfileUser());
  EXPECT_FALSE(api().profileUser.present());
  EXPECT_EQ(api().currentToken_, "");
  roundTrip([&](ResponseCallback done) { api().Login(kGuestEmail, kGuestPassword, done); });
  EXPECT_EQ(lastRequest()["auth"].jsonText(), "null");

  // Both token pairs and the password are searched for, so neither the sign-in nor the refresh may
  // log one.
  const std::vector<std::string> secrets = {token, refreshToken, newToken, newRefreshToken,
                                            kGuestPassword};
  const std::vector<std::string> lines = logTexts();
  for (const std::string& text : lines) {
    for (const std::string& secret : secrets) {
      EXPECT_EQ(text.find(secret), std::string::npos) << "a secret in the log line: " << text;
    }
  }
  // This line must be there with nothing after the colon. It also keeps the search above from
  // passing merely because no log was collected.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "token iiiiiis: "), lines.end());
}

}  // namespace
}  // namespace habitaro
