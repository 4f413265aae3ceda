// The new-store and new-article forms in the whole app against a small server whose replies the
// tests choose: the checks in their order, the position step, the pictures as they are sent, and
// how each kind of reply ends.

#include <gmock/gmock.h>

#include <mutex>
#include <string>
#include <vector>

#include "backend/my_api.h"
#include "pages/catalogue/gps_script.h"
#include "pages/catalogue/store_object.h"
#include "pages/seller/add_new_article_page_script.h"
#include "pages/seller/add_new_store_page_script.h"
#include "pages/seller/seller_form_checks.h"
#include "platform/image/picture_codec.h"
#include "platform/ui/toggle.h"
#include "support/app_fixture.h"
#include "support/test_http_server.h"
#include "support/test_pictures.h"

namespace habitaro {
namespace {

using ::testing::HasSubstr;
using testing::Rgba;

// Three clearly different colours, so a decoded pixel tells which band or which file it came from.
constexpr Rgba kRed{220, 30, 30, 255};
constexpr Rgba kGreen{30, 180, 60, 255};
constexpr Rgba kBlue{30, 60, 200, 255};

TEST(SellerFormChecksTest, NewStoreReportsTheFirstProblemInTableOrder) {
  // Passes the name check, which refuses the single letter "A", because the length is counted in
  // UTF-16 units and this character has two.
  const std::string emoji = "\xF0\x9F\x9B\x8B";  // one character, two UTF-16 units
  const struct {
    // Order of the values: name, e-mail, phone, address, description, picture present. The phone
    // check counts characters and not digits: "phone no. " has ten and passes, "012345678" has
    // nine and fails. "Ru" is too short for an address and "Rue" is enough.
    NewStoreInputs inputs;
    const char* problem;  // null: all pass
  } cases[] = {
      {{"A", "a@b.c", "0123456789", "Rue", "ok", true}, "Invalid store name!"},
      {{"Ab", "a@b.c", "0123456789", "Rue", "ok", true}, nullptr},
      {{emoji, "a@b.c", "0123456789", "Rue", "ok", true}, nullptr},
      {{"Ab", "@", "0123456789", "Rue", "ok", true}, "Please use a valid email!"},
      {{"Ab", "a@b@c", "0123456789", "Rue", "ok", true}, "Please use a valid email!"},
      {{"Ab", "a@b.", "0123456789", "Rue", "ok", true}, "Please use a valid email!"},
      {{"Ab", "a<b@c", "0123456789", "Rue", "ok", true}, "Please use a valid email!"},
      {{"Ab", "  a@b  ", "0123456789", "Rue", "ok", true}, nullptr},
      {{"Ab", "a@b", "012345678", "Rue", "ok", true}, "Please use a valid phone number!"},
      {{"Ab", "a@b", "phone no. ", "Rue", "ok", true}, nullptr},
      {{"Ab", "a@b", "0123456789", "Ru", "ok", true}, "Please use a valid address!"},
      {{"Ab", "a@b", "0123456789", "Rue", "o", true}, "Please use a valid store description!"},
      {{"Ab", "a@b", "0123456789", "Rue", "ok", false}, "Please provide a store image!"},
      // Several problems: only the first.
      {{"A", "@", "1", "", "", false}, "Invalid store name!"},
      {{"Ab", "a@b", "1", "", "", false}, "Please use a valid phone number!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.inputs.name) + " / " + std::string(c.inputs.email));
    const auto problem = firstNewStoreProblem(c.inputs);
    if (c.problem) {
      // The problem is wrapped as a string_view so that the texts are compared and not the
      // addresses of two literals.
      EXPECT_EQ(problem, std::optional<std::string_view>(c.problem));
    } else {
      EXPECT_EQ(problem, std::nullopt);
    }
  }
}

TEST(SellerFormChecksTest, NewArticleReportsTheFirstProblemInTableOrder) {
  EXPECT_EQ(firstNewArticleProblem({"Ab", "x", true}), "Please use a valid article description!");
  // Name, description and picture are all wrong here, and the name is the one reported. The next
  // call mends the two texts and so gets as far as the picture.
  EXPECT_EQ(firstNewArticleProblem({"A", "x", false}), "Invalid article name!");
  EXPECT_EQ(firstNewArticleProblem({"Ab", "xy", false}),
            "Please provide at least one article image!");
  EXPECT_EQ(firstNewArticleProblem({"Ab", "xy", true}), std::nullopt);
}

// Standard Base64 back to bytes; nullopt for a character outside the alphabet or a line break.
std::optional<std::vector<std::uint8_t>> decodeBase64(const std::string& text) {
  // The position of a character in this string is its 6-bit value: A is 0, a is 26, / is 63.
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    // Padding marks the end of the data. The bits still waiting at that point do not fill a byte
    // and are dropped.
    if (c == '=') break;
    const std::size_t value = kAlphabet.find(c);
    if (value == std::string::npos) return std::nullopt;
    // Each character adds 6 bits at the low end, and a byte leaves as soon as 8 are there. For
    // "TWFu", T is 19 and W is 22: after both, 12 bits are held, the upper 8 give 77, which is M,
    // and 4 stay for the next round. Bits already used are pushed upwards and cut off by the cast
    // to a byte.
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(buffer >> bits));
    }
  }
  return bytes;
}

// Launches the app against a server that picks its reply by the operation named in the request.
// The helpers fill in the forms through their widgets, as a user would, and take the sent values
// back out of the recorded requests.
class SellerFormsTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    server_.route("/graphql", [this](const testing::TestHttpRequest& request) {
      // The handler may run on the server's thread while a test replaces the replies, so both
      // sides take the lock.
      std::lock_guard lock(mutex_);
      if (request.body.find("addStore") != std::string::npos) {
        return testing::TestHttpResponse::text(200, storeReply_);
      }
      if (request.body.find("AddArticles") != std::string::npos) {
        return testing::TestHttpResponse::text(200, articleReply_);
      }
      // Other operations get an empty object, so whatever else the app asks for is answered
      // without affecting the forms.
      return testing::TestHttpResponse::text(200, "{}");
    });
    AppLaunch settings = launchSettings();
    settings.settings.endpoint = server_.url("/graphql");
    // Copied into the launch settings here, so a change to location_ takes effect at the next
    // SetUp and not in the running app.
    settings.devices.location = location_;
    launch(settings);
    // Set after the launch, because api() belongs to the launched app. It gives the app a
    // signed-in user without a login exchange.
    api().profileUser = JsonValue::parse(R"({"pk":5,"fullName":"S","email":"s@shop.ma"})");
  }
  // Sets both replies together, so a test that needs one of them passes an empty text for the
  // other, which is then sent as an empty body.
  void replies(std::string store, std::string article) {
    std::lock_guard lock(mutex_);
    storeReply_ = std::move(store);
    articleReply_ = std::move(article);
  }

  // A picture file in the data folder.
  std::string pictureFile(const std::string& name, const Texture& picture) {
    const auto file = data_.path() / name;
    testing::writeBytes(file, encodePng(picture));
    return file.string();
  }
  // The gallery's answer has to be in place before the tap that opens it; the frame afterwards
  // lets the form take the result. An empty path stands for a cancelled choice.
  void pick(const std::string& tile, std::optional<std::string> path) {
    host_->scriptedGallery()->setNextAnswer(std::move(path));
    tap(tile);
    frames(1);
  }

  AddNewStorePageScript& storeForm() {
    return *ui().AddNewStorePageUI->getComponent<AddNewStorePageScript>();
  }
  AddNewArticlePageScript& articleForm() {
    return *ui().AddNewArticlePageUI->getComponent<AddNewArticlePageScript>();
  }
  // The form is reached through its button on the seller's page and not switched to directly. An
  // ASSERT returns from the function it is in, so the helpers that use one return void.
  void openStoreForm() {
    ui().SetActivePageTo(ui().YourStoresUI.get(), false);
    tap("YourStoresUI/Click_AddNewStore_Button");
    ASSERT_EQ(activePage(), "AddNewStorePageUI");
  }
  void fillStore() {
    type("AddNewStorePageUI/storeName", "Dar Nour");
    // The blanks around the address are deliberate: the check accepts them, and the sent value
    // must still have them.
    type("AddNewStorePageUI/storeEmail", " lamps@darnour.ma ");
    type("AddNewStorePageUI/storePhone", "0522123456");
    type("AddNewStorePageUI/storeAddress", "12 Rue Tata");
    type("AddNewStorePageUI/storeDescription", "Lamps");
  }
  // The store form ready to save, with a wide picture picked.
  void storeReadyToSave() {
    openStoreForm();
    fillStore();
    pick("AddNewStorePageUI/Click_AddImage",
         pictureFile("wide.png", testing::bandedPicture(400, 200, kRed, kGreen, kBlue)));
    ASSERT_TRUE(storeForm().ImagePicked);
  }
  // For tests that look at the end of a submission. A test that needs the state in between taps
  // the button itself and calls settle later.
  void save(const std::string& button) {
    tap(button);
    ASSERT_TRUE(settle());
  }

  // The operation texts the app posted for `operation`, as the backend reads them.
  std::vector<std::string> sent(const std::string& operation) {
    std::vector<std::string> texts;
    for (const auto& request : server_.requests()) {
      // Parsing the body undoes the JSON escaping, so the query can be searched with plain quotes.
      const std::string query = JsonValue::parse(request.body)["query"].text().value_or("");
      if (query.find(operation) != std::string::npos) texts.push_back(query);
    }
    return texts;
  }
  // The value of the text argument `name` in an operation text.
  static std::string argument(const std::string& query, const std::string& name) {
    // Takes the first place where the name is followed by a colon and a quote; an argument that is
    // not a quoted text gives "(absent)".
    const std::size_t at = query.find(name + ":\"");
    if (at == std::string::npos) return "(absent)";
    // Skips the name, the colon and the opening quote: for name:"Dar Nour" at position 0 the value
    // starts at 0 + 4 + 2 = 6. It ends at the next quote, so the helper suits values without
    // quotes, which covers Base64.
    const std::size_t start = at + name.size() + 2;
    return query.substr(start, query.find('"', start) - start);
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
  // it goes on with no bytes or an empty picture, and the caller's size checks fail as well.
  static Texture decodeSentPicture(const std::string& base64) {
    const auto png = decodeBase64(base64);
    EXPECT_TRUE(png);
    std::string error;
    std::optional<Texture> picture =
        decodePicture(png.value_or(std::vector<std::uint8_t>{}), &error);
    EXPECT_TRUE(picture) << error;
    return picture.value_or(Texture{});
  }
  // The fallback text tells a hidden toast from one that is shown with an empty text.
  std::string errorToast() { return toastText(*ui().ToastMessageUI, "(hidden)"); }
  std::string greenToast() { return toastText(*ui().GreenToastMessageUI, "(hidden)"); }

  // A working service that gives its fix at once, so by default the position is known before a
  // form is opened.
  ConfiguredLocationService::Setup location_{ConfiguredLocationService::Mode::Fix, 33.5731f,
                                             -7.5898f, 0.0};
  testing::TestHttpServer server_;
  std::mutex mutex_;
  // The default replies are successes; tests about refusals replace them before they save.
  std::string storeReply_ = R"({"data":{"addStore":{"success":true,"store":{"id":"77"}}}})";
  std::string articleReply_ = R"({"data":{"AddArticles":{"Articles":{"id":"501"}}}})";
};

TEST_F(SellerFormsTest, AStoreGoesWithItsTextsAsTypedItsPositionAndA200PixelCutOfItsPicture) {
  storeReadyToSave();
  object("AddNewStorePageUI/gpsToggle").getComponent<Toggle>()->setIsOn(true);
  tap("AddNewStorePageUI/Click_SaveNewStore");
  // Looked at between the tap and settle, so this step is written out here instead of using save.
  EXPECT_TRUE(loading());
  ASSERT_TRUE(settle());

  const std::vector<std::string> posted = sent("addStore");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(argument(posted[0], "name"), "Dar Nour");
  // The address goes out exactly as typed, although the check accepted it despite the blanks.
  EXPECT_EQ(argument(posted[0], "emailStore"), " lamps@darnour.ma ");
  // The coordinates travel as text in the shortest form of the float, so 33.5731f does not turn
  // into a long row of decimals.
  EXPECT_EQ(argument(posted[0], "latStore"), "33.5731");
  EXPECT_EQ(argument(posted[0], "lonStore"), "-7.5898");
  // The wide picture's middle: its green band alone, at 200 by 200.
  const Texture sentPicture = decodeSentPicture(argument(posted[0], "image"));
  // The picture is 400 by 200, so the largest square in it has a side of 200, and the middle one
  // covers columns 100 to 299.
  EXPECT_EQ(sentPicture.width, 200);
  EXPECT_EQ(sentPicture.height, 200);
  // Two columns lie close to the edges: a cut that is off centre would bring in red or blue there,
  // and so would a wide picture squeezed into the square.
  for (int x : {3, 100, 196})
    EXPECT_TRUE(testing::near(testing::pixelAt(sentPicture, x, 100), kGreen));
  EXPECT_FLOAT_EQ(storeForm().uiImageFitter->aspectRatio, 1.583333f);

  EXPECT_FALSE(loading());
  EXPECT_EQ(greenToast(), "New store created successfully!");
  EXPECT_EQ(activePage(), "StoresPageUI");
  EXPECT_THAT(logTexts(), ::testing::Contains(HasSubstr("add store results: {\"data\"")));
}

TEST_F(SellerFormsTest, OnlyAReplyHoldingTheCreatedStoreCountsAndAnyOtherKeepsTheForm) {
  // An empty body counts as no connection, and a body without usable data as unreadable. A refusal
  // shows the server's own message, whether it is filed under a field or under nonFieldErrors. The
  // last reply claims success but holds no store, and so still counts as a failure.
  const struct {
    const char* reply;
    const char* toast;
  } cases[] = {
      {"", "Error creating new store: the server could not be reached."},
      {"<html>502</html>", "Error creating new store: the server's answer could not be read."},
      {R"({"data":null,"errors":[{"message":"boom"}]})",
       "Error creating new store: the server's answer could not be read."},
      {R"({"data":{"addStore":{"success":false,"errors":{"emailStore":[{"message":"Enter a valid email address."}]},"store":null}}})",
       "Error creating new store: Enter a valid email address."},
      {R"({"data":{"addStore":{"success":false,"errors":{"nonFieldErrors":[{"message":"Authentication required."}]}}}})",
       "Error creating new store: Authentication required."},
      {R"({"data":{"addStore":{"success":true,"store":null}}})",
       "Error creating new store: the server did not create it."},
  };
  // The form is filled once and submitted for every reply, so a case that emptied it would also
  // break the ones after it.
  storeReadyToSave();
  // Kept for comparison, because the encoded picture must be the same after every refusal, ready
  // for another attempt.
  const std::string picture = storeForm().base64ImageRepresentation;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    replies(c.reply, "");
    save("AddNewStorePageUI/Click_SaveNewStore");
    EXPECT_FALSE(loading());
    EXPECT_EQ(errorToast(), c.toast);
    EXPECT_EQ(greenToast(), "(hidden)");
    EXPECT_EQ(activePage(), "AddNewStorePageUI");
    EXPECT_EQ(object("AddNewStorePageUI/storeName").getComponent<InputField>()->text(), "Dar Nour");
    EXPECT_EQ(storeForm().base64ImageRepresentation, picture);
    EXPECT_TRUE(storeForm().ImagePicked);
  }
}

TEST_F(SellerFormsTest, WithoutAReadingTheFormAsksForOneAndSendsZerosWhenNoneComes) {
  // SetUp has already launched an app with a working service, so the mode is changed and the app
  // started again to make the new service count.
  location_.mode = ConfiguredLocationService::Mode::Failing;
  TearDown();
  SetUp();
  GPSScript& gps = *scene().findComponentWithTag<GPSScript>(GPSScript::kTag);
  // Confirms the starting point: the run at launch has failed, so the form has no reading to use
  // and must ask for one.
  ASSERT_FALSE(gps.gpsDataReady);
  storeReadyToSave();
  object("AddNewStorePageUI/gpsToggle").getComponent<Toggle>()->setIsOn(true);
  // The failed run answers in the frame of the tap, before the store's reply can arrive.
  tap("AddNewStorePageUI/Click_SaveNewStore");
  EXPECT_EQ(errorToast(), "Can't get current location, it will be ignored.");
  // The missing position is reported but does not stop the submission, which goes on with the
  // loading page up.
  EXPECT_TRUE(loading());
  ASSERT_TRUE(settle());
  const std::vector<std::string> posted = sent("addStore");
  ASSERT_EQ(posted.size(), 1u);
  // A plain "0" for each coordinate, so the arguments are present even without a reading.
  EXPECT_EQ(argument(posted[0], "latStore"), "0");
  EXPECT_EQ(argument(posted[0], "lonStore"), "0");
}

TEST_F(SellerFormsTest, TheSwitchOffSendsTheCoordinatesOfTheLastSubmissionAgain) {
  // A refusal keeps the form open with its contents, which lets the same form be submitted twice.
  replies(R"({"data":{"addStore":{"success":false}}})", "");
  storeReadyToSave();
  Toggle& toggle = *object("AddNewStorePageUI/gpsToggle").getComponent<Toggle>();
  toggle.setIsOn(true);
  save("AddNewStorePageUI/Click_SaveNewStore");
  // A later reading is not taken once the switch is off.
  GPSScript& gps = *scene().findComponentWithTag<GPSScript>(GPSScript::kTag);
  // Differs from the first reading, so the second request would show 1.5 if the form read the
  // position again.
  gps.UserLat = 1.5f;
  toggle.setIsOn(false);
  save("AddNewStorePageUI/Click_SaveNewStore");
  const std::vector<std::string> posted = sent("addStore");
  ASSERT_EQ(posted.size(), 2u);
  // The form holds on to the coordinates of the first submission; with the switch off they are
  // neither refreshed nor set to zero.
  EXPECT_EQ(argument(posted[1], "latStore"), "33.5731");
  EXPECT_EQ(argument(posted[1], "lonStore"), "-7.5898");
}

TEST_F(SellerFormsTest, ACancelOrAFileThatIsNoPictureLeavesThePictureAsItWas) {
  openStoreForm();
  pick("AddNewStorePageUI/Click_AddImage", std::nullopt);
  EXPECT_FALSE(storeForm().ImagePicked);
  // A cancelled choice is not an error, so the user is told nothing.
  EXPECT_EQ(errorToast(), "(hidden)");

  pick("AddNewStorePageUI/Click_AddImage",
       pictureFile("first.png", testing::bandedPicture(300, 300, kRed, kRed, kRed)));
  // The picture to hold on to. It must not be empty, or the later comparison would prove nothing.
  const std::string first = storeForm().base64ImageRepresentation;
  ASSERT_FALSE(first.empty());

  const auto notes = data_.path() / "notes.png";
  // Two bytes of text under a .png name: the content decides whether a file is a picture, not its
  // ending.
  testing::writeBytes(notes, std::vector<std::uint8_t>{'h', 'i'});
  pick("AddNewStorePageUI/Click_AddImage", notes.string());
  EXPECT_EQ(errorToast(), "Error loading image!");
  EXPECT_EQ(storeForm().base64ImageRepresentation, first);
  // The form still counts as having a picture, because the failed choice replaces neither the flag
  // nor the data.
  EXPECT_TRUE(storeForm().ImagePicked);
  EXPECT_THAT(logTexts(), ::testing::Contains("Image path: " + notes.string()));
  EXPECT_THAT(logTexts(),
              ::testing::Contains(HasSubstr("Couldn't load image from: " + notes.string())));
  EXPECT_THAT(logTexts(), ::testing::Contains("Permission result: Granted"));
}

TEST_F(SellerFormsTest, AnArticleSendsItsPicturesInSlotOrderItsRoomTypeAndItsPriceAsTyped) {
  // The form takes the owning store from this object. It is set by hand here, with an id that can
  // be recognised in the request.
  articleForm().activeStoreObject = scene().createObject("Store").addComponent<StoreObject>();
  articleForm().activeStoreObject->id = "42";
  ui().SetActivePageTo(ui().AddNewArticlePageUI.get(), false);
  type("AddNewArticlePageUI/articleName", "Lantern");
  type("AddNewArticlePageUI/articleDescription", "Brass");
  // Slot 2 alone, picked twice: the second picture is what goes.
  pick("AddNewArticlePageUI/Click_AddImage:2",
       pictureFile("red.png", testing::bandedPicture(200, 200, kRed, kRed, kRed)));
  pick("AddNewArticlePageUI/Click_AddImage:2",
       pictureFile("blue.png", testing::bandedPicture(200, 200, kBlue, kBlue, kBlue)));
  // The slots before the picked one stay empty, so the request has to skip them and not send empty
  // pictures.
  EXPECT_EQ(articleForm().base64ImageRepresentation[0], "");
  EXPECT_EQ(articleForm().base64ImageRepresentation[1], "");
  // The fifth choice of the list.
  tap("AddNewArticlePageUI/collection");
  // Choosing an entry also closes the list, as the next line checks, and its name is what goes out
  // as the collection.
  tap("AddNewArticlePageUI/collectionList/other");
  EXPECT_FALSE(object("AddNewArticlePageUI/collectionList").activeSelf());

  save("AddNewArticlePageUI/Click_SaveArticle");
  const std::vector<std::string> posted = sent("AddArticles");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(argument(posted[0], "StoreOwnerId"), "42");
  EXPECT_EQ(argument(posted[0], "collection"), "other");
  // No price was typed, and the form sends an empty text for it without holding back the article.
  EXPECT_EQ(argument(posted[0], "price"), "");
  const std::size_t list = posted[0].find("imageArticle:[\"");
  ASSERT_NE(list, std::string::npos);
  // 15 is the length of imageArticle:[" with its bracket and quote, so this is the first character
  // of the first picture.
  const std::size_t start = list + 15;
  const std::string only = posted[0].substr(start, posted[0].find('"', start) - start);
  // The list closes straight after the first picture, which proves that the two empty slots added
  // nothing and that the replaced red picture is gone.
  EXPECT_EQ(posted[0].substr(start + only.size(), 2), "\"]");
  const Texture picture = decodeSentPicture(only);
  EXPECT_EQ(picture.width, 200);
  // Blue is the second file picked for the slot, so a later choice replaces the earlier one.
  EXPECT_TRUE(testing::near(testing::pixelAt(picture, 100, 100), kBlue));

  EXPECT_EQ(greenToast(), "New article created successfully!");
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
}

TEST_F(SellerFormsTest, ARefusedArticleKeepsTheFormAndAFormWithoutStoreSendsNothing) {
  ui().SetActivePageTo(ui().AddNewArticlePageUI.get(), false);
  type("AddNewArticlePageUI/articleName", "Lantern");
  type("AddNewArticlePageUI/articleDescription", "Brass");
  pick("AddNewArticlePageUI/Click_AddImage:0",
       pictureFile("red.png", testing::bandedPicture(200, 200, kRed, kRed, kRed)));
  // The form is complete except for its store. It refuses on the spot, so the toast is up without
  // any waiting and no loading page appears.
  tap("AddNewArticlePageUI/Click_SaveArticle");
  EXPECT_FALSE(loading());
  EXPECT_EQ(errorToast(), "Error creating new article!");
  EXPECT_TRUE(sent("AddArticles").empty());

  // With a store set, the same form now gets as far as the server, so the failures below come from
  // the replies.
  articleForm().activeStoreObject = scene().createObject("Store").addComponent<StoreObject>();
  // An empty body and a reply without a created article end in the same toast, unlike the store
  // form, which words its failures differently.
  for (const char* reply : {"", R"({"data":{"AddArticles":{"Articles":null}}})"}) {
    SCOPED_TRACE(reply);
    replies("", reply);
    save("AddNewArticlePageUI/Click_SaveArticle");
    EXPECT_EQ(errorToast(), "Error creating new article!");
    EXPECT_EQ(activePage(), "AddNewArticlePageUI");
    EXPECT_EQ(object("AddNewArticlePageUI/articleName").getComponent<InputField>()->text(),
              "Lantern");
    // The picked picture stays marked as well as the typed texts, so the user can save again
    // without choosing it anew.
    EXPECT_TRUE(articleForm().ImagePicked[0]);
  }
}

}  // namespace
}  // namespace habitaro
