// The account roads that a single scenario cannot drive, against the reference backend: a
// session restored by a second launch on the same data, and a registration verified through the
// e-mail the backend writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/http/http_client.h"
#include "platform/ui/text.h"
#include "shell/toast_message.h"
#include "support/app_fixture.h"
#include "support/reference_backend.h"

namespace habitaro {
namespace {

// Launching is left to the tests and not done in SetUp, because one of them launches twice on the
// same data and backend.
class AccountRoadsBackendTest : public testing::AppFixture {
 protected:
  void launchApp() { launchAgainst(backend_.endpoint()); }
  // A failed ASSERT in here only leaves this helper, not the test, so the caller checks the active
  // page itself afterwards.
  void signIn(const std::string& email, const std::string& password) {
    tap("FirstPageUI/Click_Login");
    type("LoginPageUI/username", email);
    type("LoginPageUI/password", password);
    tap("LoginPageUI/Click_Login");
    ASSERT_TRUE(settle());
  }
  // Also used for pages that are not the active one, such as the profile page while the articles
  // are showing.
  std::string text(const std::string& path) {
    return object(path).getComponentInChildren<Text>(true)->text;
  }
  bool greenToastShown() {
    return ui().GreenToastMessageUI->getComponent<ToastMessage>()->messageObj->activeSelf();
  }

  // Lives as long as the test, so the second launch meets the same backend that issued the stored
  // refresh token.
  testing::ReferenceBackend backend_;
};

TEST_F(AccountRoadsBackendTest, ASecondLaunchRestoresTheSessionWithoutWelcome) {
  launchApp();
  signIn("seller@habitaro.app", "S3llerHabit4r");
  ASSERT_EQ(activePage(), "MainArticlesPageUI");
  const std::string firstRefreshToken = preference("refreshToken");
  // Makes the later comparison mean something: if nothing had been stored, any new token would
  // differ from "none".
  ASSERT_NE(firstRefreshToken, "none");

  // The device restarts the app on the same data.
  launchApp();
  EXPECT_TRUE(ui().LoadingPageUI->activeSelf()) << "the refresh runs under the loading overlay";
  // Only the refresh has been sent so far; the feed has to wait for the token it brings. The
  // profile name is filled in already, while the overlay is still up.
  EXPECT_EQ(api().postedRequests(), 1u);
  EXPECT_EQ(text("ProfilePageUI/fullNameText"), "Habitaro Demo Seller");
  // Stops as soon as the page opens, without waiting for the feed, so a welcome toast raised on
  // arrival would still be seen.
  ASSERT_TRUE(runUntil([&] { return activePage() == "MainArticlesPageUI"; }));
  EXPECT_TRUE(history().empty());
  EXPECT_FALSE(greenToastShown());
  EXPECT_FALSE(ui().ToastMessageUI->getComponent<ToastMessage>()->messageObj->activeSelf());
  // The refresh token rotated, and the new access token is the one sent from now on.
  const std::string secondRefreshToken = preference("refreshToken");
  EXPECT_NE(secondRefreshToken, firstRefreshToken);
  EXPECT_NE(secondRefreshToken, "none");
  EXPECT_EQ(api().MyReference.token, preference("token"));
  // The feed asks for its articles with the new token.
  ASSERT_TRUE(settle());
  EXPECT_FALSE(ui().LoadingPageUI->activeSelf());
  // The backend's own record shows that it accepted the token and whose it was, which the app's
  // state alone could not prove.
  const JsonValue lastRequest = backend_.requests().back();
  EXPECT_EQ(lastRequest["auth"]["valid"].boolean(), true);
  EXPECT_EQ(lastRequest["auth"]["userPk"].integer(), 1);
  // Neither the replaced token nor the new one may appear in a log line.
  for (const std::string& line : logTexts()) {
    EXPECT_EQ(line.find(secondRefreshToken), std::string::npos) << line;
    EXPECT_EQ(line.find(firstRefreshToken), std::string::npos) << line;
  }
}

TEST_F(AccountRoadsBackendTest, ARegistrationSignsInOnceItsEmailIsVerified) {
  launchApp();
  tap("FirstPageUI/Click_Register");
  type("RegisterPageUI/usernameField", "Yassine El Idrissi");
  type("RegisterPageUI/emailField", "yassine@example.org");
  type("RegisterPageUI/PhoneField", "+212 600 000 000");
  type("RegisterPageUI/passwordField", "Yass1ne-Casa");
  type("RegisterPageUI/ConfirmPasswordField", "Yass1ne-Casa");
  tap("RegisterPageUI/Click_Register");
  ASSERT_TRUE(settle());
  ASSERT_EQ(activePage(), "LoginPageUI");

  // The backend's verification mail, addressed to what was typed, carries the link.
  std::string mail;
  // If no file matches, mail stays empty and the check of the To: line below fails.
  for (const auto& entry : std::filesystem::directory_iterator(backend_.outbox())) {
    if (entry.path().filename().string().ends_with("-verify.eml")) {
      std::ifstream file(entry.path());
      mail.assign(std::istreambuf_iterator<char>(file), {});
    }
  }
  ASSERT_NE(mail.find("To: yassine@example.org"), std::string::npos) << mail;
  std::smatch link;
  ASSERT_TRUE(std::regex_search(mail, link, std::regex(R"(http\S+/verify\?token=\S+)")));

  type("LoginPageUI/username", "yassine@example.org");
  type("LoginPageUI/password", "Yass1ne-Casa");
  tap("LoginPageUI/Click_Login");
  ASSERT_TRUE(settle());
  EXPECT_EQ(text("LoginPageUI/ErrorMessageText"), "Please verify your account.");
  EXPECT_EQ(preference("refreshToken"), "none");

  // The link is fetched through the scene's own client, and runUntil keeps the app running until
  // the transfer is done.
  HttpRequest verify;
  verify.url = link.str();
  const std::shared_ptr<HttpTransfer> transfer = scene().http().send(std::move(verify));
  ASSERT_TRUE(runUntil([&] { return transfer->done(); }));
  ASSERT_TRUE(transfer->result().succeeded()) << transfer->result().error;

  // The fields still hold the address and password of the refused attempt, so the verification is
  // the only thing that changed.
  tap("LoginPageUI/Click_Login");
  ASSERT_TRUE(settle());
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
  EXPECT_TRUE(history().empty());
  EXPECT_FALSE(object("LoginPageUI/ErrorMessageText").activeSelf());
  EXPECT_EQ(api().profileUser["fullName"].text(), "Yassine El Idrissi");
  EXPECT_EQ(text("ProfilePageUI/emailText"), "yassine@example.org");
  // Covers the registration and both sign-in attempts, each of which handled the password.
  for (const std::string& line : logTexts())
    EXPECT_EQ(line.find("Yass1ne-Casa"), std::string::npos) << line;
}

}  // namespace
}  // namespace habitaro
