#pragma once

#include <string>

#include "platform/json/json_value.h"

namespace habitaro {

class MyApi;
class UIManager;

// The steps the entry page's guest sign-in and the sign-in page share.

enum class SignInOutcome {
  NoData,    // no response, unreadable, or "data" null: already told with "Connection error"
  Refused,   // "tokenAuth" null, or without "success" true
  SignedIn,  // "tokenAuth" holds success true, both tokens and the user record
};

struct SignInReply {
  SignInOutcome outcome = SignInOutcome::NoData;
  JsonValue tokenAuth;  // present for Refused and SignedIn
};

// Switches the loading overlay off, reads the reply of MyApi::Login, logs "user:True" when it has
// no data ("user:False" otherwise) and shows the toast "Connection error" for that case. A reply
// with members of the wrong types ("tokenAuth" not an object, "success" not a boolean) or one
// that says success without two tokens free of control characters and a user record with its
// "pk" integer and "email" text cannot be read: it is told with the same toast, so that no
// broken session is ever stored and the page never stays silent.
SignInReply readSignInReply(UIManager& uim, const std::string& jsonString);

// Stores the session and the profile, then openFeedAsHome. The caller shows its welcome message.
void completeSignIn(UIManager& uim, MyApi& api, const JsonValue& tokenAuth);

// Opens the main feed with an empty history below it and asks the feed for its random articles:
// where a signed-in session starts, whether just signed in or restored at launch.
void openFeedAsHome(UIManager& uim);

}  // namespace habitaro
