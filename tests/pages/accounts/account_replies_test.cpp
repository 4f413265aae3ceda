// The account pages against replies the reference backend never gives: "data" null, a missing
// result, and a success without a usable session. A small server answers every request with the
// reply under test.

#include <gtest/gtest.h>

#include "platform/ui/text.h"
#include "support/app_fixture.h"
#include "support/scripted_graphql.h"

namespace habitaro {
namespace {

class AccountRepliesTest : public testing::AppFixture {
 protected:
  void SetUp() override { launchAgainst(server_.endpoint()); }
  // Has to come before the tap that sends the request, since the server answers with whatever body
  // was set last.
  void reply(const std::string& body) { server_.answerWith(body); }
  std::string errorToast() { return toastText(*ui().ToastMessageUI, "(hidden)"); }
  std::string greenToast() { return toastText(*ui().GreenToastMessageUI, "(hidden)"); }
  // Waits for the reply and for the toasts of an earlier case to be gone.
  void finish() {
    ASSERT_TRUE(settle());
    EXPECT_FALSE(loading());
  }
  // Runs a fixed 420 frames so that a toast from an earlier step has left the screen. Without it a
  // case could pass on the toast of the case before it.
  void clearToasts() {
    for (int i = 0; i < 60 * 7; ++i)
      scene().runFrame();
  }

  // Googletest builds a new fixture for each test, so a body set in one test cannot answer
  // requests in another. The member exists before SetUp runs, which needs its endpoint.
  testing::ScriptedGraphQl server_;
};

// Each case is played twice, by the guest button and by the sign-in form. The form has no toast
// column of its own: its expected toast is worked out from guestToast.
struct SignInCase {
  const char* what;
  const char* body;
  const char* guestToast;  // the entry page's toast for a guest sign-in
  const char* lineShown;   // the sign-in page's error line, null: hidden
};

TEST_F(AccountRepliesTest, SignInRepliesWithoutASessionStoreNothing) {
  constexpr const char* kConnection = "Connection error";
  constexpr const char* kGuestRefused =
      "An error accured, please try again later, or login with a valid email.";
  // A reply that cannot be read gives the connection toast, one that reads as a refusal gives
  // kGuestRefused. The error line follows the page's own order and not the reply's: nonFieldErrors
  // comes first in the JSON with "B", yet "A" from password2 is shown. An error under email alone
  // leaves the line hidden. In a username message each "username" becomes "email", so both
  // occurrences change.
  const SignInCase cases[] = {
      {"data null", R"({"data":null})", kConnection, nullptr},
      {"not JSON", "<html>Bad gateway</html>", kConnection, nullptr},
      {"tokenAuth null", R"({"data":{"tokenAuth":null}})", kGuestRefused, nullptr},
      {"success null", R"({"data":{"tokenAuth":{"success":null,"errors":null}}})", kGuestRefused,
       nullptr},
      {"only other members",
       R"({"data":{"tokenAuth":{"success":false,"errors":{"email":[{"message":"Bad."}]}}}})",
       kGuestRefused, nullptr},
      {"password2 before nonFieldErrors",
       R"({"data":{"tokenAuth":{"success":false,"errors":{"nonFieldErrors":[{"message":"B"}],)"
       R"("password2":[{"message":"A"}]}}}})",
       kGuestRefused, "A"},
      {"username read as email",
       R"({"data":{"tokenAuth":{"success":false,"errors":{"username":[{"message":)"
       R"("Enter a valid username, username!"}]}}}})",
       kGuestRefused, "Enter a valid email, email!"},
      // Replies that cannot be read are told like no reply: never a silent page, never a
      // session that can never be refreshed or a token that could split a header line.
      {"success without tokens",
       R"({"data":{"tokenAuth":{"success":true,"token":null,"refreshToken":null,)"
       R"("user":{"pk":3,"fullName":"X","email":"x@y.z"}}}})",
       kConnection, nullptr},
      {"success without user",
       R"({"data":{"tokenAuth":{"success":true,"token":"t","refreshToken":"r","user":null}}})",
       kConnection, nullptr},
      {"success as text",
       R"({"data":{"tokenAuth":{"success":"true","token":"t","refreshToken":"r",)"
       R"("user":{"pk":3,"fullName":"X","email":"x@y.z"}}}})",
       kConnection, nullptr},
      {"tokenAuth as a list", R"({"data":{"tokenAuth":[true]}})", kConnection, nullptr},
      {"token with a line break",
       R"({"data":{"tokenAuth":{"success":true,"token":"t\r\nX-Evil: 1","refreshToken":"r",)"
       R"("user":{"pk":3,"fullName":"X","email":"x@y.z"}}}})",
       kConnection, nullptr},
      {"user pk as text",
       R"({"data":{"tokenAuth":{"success":true,"token":"t","refreshToken":"r",)"
       R"("user":{"pk":"3","fullName":"X","email":"x@y.z"}}}})",
       kConnection, nullptr},
  };
  tap("FirstPageUI/Click_Login");
  for (const SignInCase& c : cases) {
    SCOPED_TRACE(c.what);
    reply(c.body);
    clearToasts();
    // Goes back to the entry page directly, because the tap above the loop and each earlier round
    // leave the sign-in page open.
    ui().SetActivePageTo(ui().FirstPageUI.get(), false);
    tap("FirstPageUI/Click_Log_as_a_Guest");
    finish();
    EXPECT_EQ(activePage(), "FirstPageUI");
    EXPECT_EQ(errorToast(), c.guestToast);
    EXPECT_EQ(greenToast(), "(hidden)");

    clearToasts();
    ui().SetActivePageTo(ui().LoginPageUI.get(), false);
    type("LoginPageUI/username", "someone@example.org");
    tap("LoginPageUI/Click_Login");
    finish();
    EXPECT_EQ(activePage(), "LoginPageUI");
    GameObject& line = object("LoginPageUI/ErrorMessageText");
    // Checked in both directions, as the page is used again for each case: "success without
    // tokens" runs right after a case that showed a line, and that line has to be gone.
    EXPECT_EQ(line.activeSelf(), c.lineShown != nullptr);
    if (c.lineShown) {
      EXPECT_EQ(line.getComponent<Text>()->text, c.lineShown);
    }
    // The std::string makes this compare characters, not pointers. On a refusal the form raises no
    // error toast, unlike the guest button: for "tokenAuth null" the guest sees kGuestRefused,
    // while the form shows neither toast nor line.
    EXPECT_EQ(errorToast(), std::string(c.guestToast) == kConnection ? kConnection : "(hidden)");
    // Inside the loop, so that the trace names the reply that stored something. It matters most
    // for "success without user", where the tokens "t" and "r" are present and still must not be
    // kept.
    EXPECT_EQ(preference("refreshToken"), "none");
    EXPECT_EQ(preference("profileUser"), "none");
  }
}

// The form is filled in once and every case sends it again, which works because a failed
// registration stays on the page.
TEST_F(AccountRepliesTest, RegistrationRepliesAndTheResetReplies) {
  tap("FirstPageUI/Click_Register");
  type("RegisterPageUI/usernameField", "Nadia Alaoui");
  type("RegisterPageUI/emailField", "nadia@example.org");
  type("RegisterPageUI/PhoneField", "0612345678");
  type("RegisterPageUI/passwordField", "Nadia2024home");
  type("RegisterPageUI/ConfirmPasswordField", "Nadia2024home");
  // Without an errors object the general message appears. With one that holds nothing the page
  // shows, such as {} or only email, the message asks for another email or password. In the last
  // case the username error wins over password2, although password2 comes first in the reply, and
  // its "username" is shown as "email".
  const std::pair<const char*, const char*> cases[] = {
      {R"({"data":null})", "Registration failed! Please try again."},
      {R"({"data":{"register":null}})", "Registration failed! Please try again."},
      {R"({"data":{"register":{"errors":null}}})", "Registration failed! Please try again."},
      {R"({"data":{"register":{"success":false,"errors":{}}}})",
       "Registration failed, Please try with a diffrent email and/or password."},
      {R"({"data":{"register":{"success":null,"errors":{"email":[{"message":"Taken."}]}}}})",
       "Registration failed, Please try with a diffrent email and/or password."},
      {R"({"data":{"register":{"success":false,"errors":{"password2":[{"message":"P2"}],)"
       R"("username":[{"message":"A user with that username already exists."}]}}}})",
       "A user with that email already exists."},
  };
  for (const auto& [body, message] : cases) {
    SCOPED_TRACE(body);
    reply(body);
    tap("RegisterPageUI/Click_Register");
    finish();
    EXPECT_EQ(activePage(), "RegisterPageUI");
    EXPECT_EQ(object("RegisterPageUI/errorMessageField").getComponent<Text>()->text, message);
  }

  ui().SetActivePageTo(ui().ResetPasswordPageUI.get(), false);
  type("ResetPasswordPageUI/userEmail", "nadia@example.org");
  // Only the JSON boolean true counts as sent; the text "true" is told as a failure.
  for (const auto& [body, success] : std::initializer_list<std::pair<const char*, bool>>{
           {R"({"data":null})", false},
           {R"({"data":{"sendPasswordResetEmail":{"success":"true"}}})", false},
           {R"({"data":{"sendPasswordResetEmail":{"success":true}}})", true}}) {
    SCOPED_TRACE(body);
    // Each case also expects one of the toasts to be hidden: the error toast of the second case
    // has to be gone before the third one is judged.
    clearToasts();
    reply(body);
    tap("ResetPasswordPageUI/Click_SendLinkButton");
    finish();
    EXPECT_EQ(activePage(), "ResetPasswordPageUI");
    EXPECT_EQ(greenToast(),
              success ? "The email has been sent, check your email box." : "(hidden)");
    EXPECT_EQ(errorToast(),
              success ? "(hidden)" : "An error accured, please verify your email and try again");
  }
}

}  // namespace
}  // namespace habitaro
