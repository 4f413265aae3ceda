// Golden images of the app's pages and overlays at 360x640, drawn by the headless renderer. Every
// frame is taken at a fixed number of 1/60 s frames after the last thing that moves started (the
// loading logo turns 180 degrees a second, toasts fade in over half a second), so the same tree
// draws the same frame. scripts/update-goldens rewrites the goldens.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "golden/golden_image.h"
#include "pages/catalogue/main_article_obj_ui.h"
#include "pages/catalogue/main_articles_page_script.h"
#include "pages/catalogue/store_object.h"
#include "pages/seller/add_new_article_page_script.h"
#include "platform/device/gallery_sheet_picker.h"
#include "platform/image/picture_codec.h"
#include "platform/render/headless_renderer.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "shell/toast_message.h"
#include "support/app_fixture.h"
#include "support/offscreen_renderer.h"
#include "support/scripted_graphql.h"
#include "support/test_pictures.h"

namespace habitaro {
namespace {

constexpr int kScreenWidth = 360;
constexpr int kScreenHeight = 640;
constexpr int kFeedItems = 6;
// The turntable's choice with this seed among the shipped furniture.
constexpr std::uint32_t kArmchairSeed = 5;

// A 96x96 picture per feed item: a diagonal two-colour split with a light frame, so a picture
// drawn flipped, stretched or in another item's place shows in the frame.
std::string feedPicturePng(int index) {
  Texture picture;
  picture.width = picture.height = 96;
  const std::uint8_t hue = static_cast<std::uint8_t>(40 * index);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const bool frame = x < 6 || y < 6 || x >= 90 || y >= 90;
      const bool upper = x < y;
      const std::uint8_t rgba[4] = {
          frame ? std::uint8_t{235} : hue,
          frame ? std::uint8_t{235} : (upper ? std::uint8_t{170} : std::uint8_t{60}),
          frame ? std::uint8_t{220} : static_cast<std::uint8_t>(255 - hue), 255};
      picture.rgba.insert(picture.rgba.end(), rgba, rgba + 4);
    }
  }
  const std::vector<std::uint8_t> png = encodePng(picture);
  return std::string(png.begin(), png.end());
}

class GoldenPagesTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    renderer_ = test_support::makeOffscreenRenderer();
    ASSERT_TRUE(renderer_);
    AppLaunch settings = launchSettings();
    settings.screen.width = kScreenWidth;
    settings.screen.height = kScreenHeight;
    settings.settings.endpoint = server_.endpoint();
    // The entry page's turntable with the armchair, from the moment its furniture is in place:
    // the spin then stands at the same angle after the same number of frames.
    settings.settings.furnitureBundle = HABITARO_FURNITURE_BUNDLE;
    settings.settings.turntableSeed = kArmchairSeed;
    launch(settings);
    ASSERT_TRUE(runUntil([&] { return host_->app().turntable->loaded(); }));
    frames(2);
  }

  Texture frame() {
    // The first frame a model is seen copies it to the GPU; it is drawn once all of it is there.
    for (int attempt = 0; attempt < 4; ++attempt) {
      renderer_->render(scene());
      if (renderer_->frame().worldStats().waitingRenderers == 0) break;
    }
    std::optional<Texture> pixels = renderer_->readPixels();
    return pixels ? std::move(*pixels) : Texture{};
  }
  void expectGolden(const std::string& name) { EXPECT_TRUE(store_.check(name, frame())) << name; }

  bool toastShown(const Ref<GameObject>& toast, const std::string& text) {
    auto& component = *toast->getComponent<ToastMessage>();
    return component.messageObj->activeInHierarchy() && component.txt->text == text;
  }

  golden::GoldenStore store_ = golden::GoldenStore::fromEnvironment();
  testing::ScriptedGraphQl server_;
  // Declared last, so destroyed first: the renderer's textures go before the app's.
  std::unique_ptr<HeadlessRenderer> renderer_;
};

TEST_F(GoldenPagesTest, EntryPageWithItsTurntable) {
  ASSERT_EQ(activePage(), "FirstPageUI");
  const GameObject& root = object("TurntableRoot");
  ASSERT_TRUE(root.activeInHierarchy());
  ASSERT_EQ(root.childCount(), 4u);
  ASSERT_TRUE(object("TurntableRoot/armchair").activeSelf());
  // A second and a half of the spin: the armchair turned a little to the side, as a showroom
  // shows it.
  frames(88);
  expectGolden("entry");
}

TEST_F(GoldenPagesTest, SignInPageWithItsErrorLine) {
  server_.answerWith(
      R"({"data":{"tokenAuth":{"success":false,"errors":{"nonFieldErrors":[{"message":)"
      R"("Please, enter valid credentials."}]}}}})");
  tap("FirstPageUI/Click_Login");
  object("LoginPageUI/username").getComponent<InputField>()->setText("buyer@example.org");
  object("LoginPageUI/password").getComponent<InputField>()->setText("not-my-password");
  tap("LoginPageUI/Click_Login");
  ASSERT_TRUE(settle());
  frames(30);
  ASSERT_EQ(activePage(), "LoginPageUI");
  GameObject& line = object("LoginPageUI/ErrorMessageText");
  ASSERT_TRUE(line.activeInHierarchy());
  ASSERT_EQ(line.getComponentInChildren<Text>(true)->text, "Please, enter valid credentials.");
  ASSERT_FALSE(ui().LoadingPageUI->activeSelf());
  expectGolden("sign-in-error");
}

TEST_F(GoldenPagesTest, FeedWithPictures) {
  std::string answer = R"({"data":{"ArticlesRand":[)";
  for (int i = 0; i < kFeedItems; ++i) {
    const std::string path = "/media/" + std::to_string(i) + ".png";
    server_.route(path, testing::TestHttpResponse::text(200, feedPicturePng(i)));
    answer += (i ? "," : "") + std::string(R"({"id":"a)") + std::to_string(i) +
              R"(","name":"Oak chair )" + std::to_string(i) + R"(","price":")" +
              std::to_string(120 + 15 * i) + R"(","imageArticle":[")" + server_.url(path) +
              R"("]})";
  }
  server_.answerWith(answer + "]}}");
  ui().SetActivePageTo(ui().MainArticlesPageUI.get(), true, true, true);
  ui().MainArticlesPageUI->getComponent<MainArticlesPageScript>()->getMainArticles();

  GameObject& grid =
      *ui().MainArticlesPageUI->getComponent<MainArticlesPageScript>()->ContentHolderUI;
  const auto picturesArrived = [&] {
    if (grid.childCount() != static_cast<std::size_t>(kFeedItems)) return false;
    for (std::size_t i = 0; i < grid.childCount(); ++i) {
      const auto* item = grid.child(i).getComponent<MainArticleObjUI>();
      if (!item->image->texture || item->image->texture->name.find("/media/") == std::string::npos)
        return false;
    }
    return true;
  };
  ASSERT_TRUE(runUntil(picturesArrived));
  ASSERT_TRUE(settle());
  // The list slides for 2 s after it is built and the scroll view springs back into its bounds;
  // 3 s after the pictures it is at rest, however many frames the downloads took.
  frames(180);
  ASSERT_FALSE(ui().LoadingPageUI->activeSelf());
  expectGolden("feed");
}

struct ToastCase {
  const char* golden;
  bool green;
  const char* message;
};

TEST_F(GoldenPagesTest, ToastsOverTheEntryPage) {
  const ToastCase cases[] = {
      {"toast-green", true, "Welcome to Habitaro!"},
      {"toast-error", false, "Please check your internet connection"},
  };
  for (const ToastCase& c : cases) {
    SCOPED_TRACE(c.golden);
    ui().ToastMessageUI->getComponent<ToastMessage>()->hideToastInstantly();
    ui().GreenToastMessageUI->getComponent<ToastMessage>()->hideToastInstantly();
    if (c.green) {
      ui().GreenToastMessage(c.message, 3.0f);
    } else {
      ui().ToastMessage(c.message, 3.0f);
    }
    // Past the half-second fade-in, well before the fade-out at 3.5 s.
    frames(45);
    ASSERT_TRUE(toastShown(c.green ? ui().GreenToastMessageUI : ui().ToastMessageUI, c.message));
    expectGolden(c.golden);
  }
}

TEST_F(GoldenPagesTest, LoadingOverlayOverTheEntryPage) {
  ui().LoadingOn();
  // A quarter of a second: the logo has turned 45 degrees.
  frames(15);
  ASSERT_TRUE(ui().LoadingPageUI->activeInHierarchy());
  expectGolden("loading");
}

// A picture file for the forms: a warm sofa-like band across a cool wall, wider than high, so the
// preview shows the centre cut of it.
std::string formPictureFile(const std::filesystem::path& folder, const std::string& name) {
  const Texture picture = testing::bandedPicture(360, 240, {40, 120, 140, 255}, {220, 120, 50, 255},
                                                 {40, 150, 130, 255});
  const std::filesystem::path file = folder / name;
  testing::writeBytes(file, encodePng(picture));
  return file.string();
}

TEST_F(GoldenPagesTest, NewStoreFormWithItsPictureAndErrorLine) {
  ui().SetActivePageTo(ui().AddNewStorePageUI.get(), true, true, true);
  type("AddNewStorePageUI/storeName", "Dar Nour Lighting");
  type("AddNewStorePageUI/storeEmail", "lamps@darnour.ma");
  type("AddNewStorePageUI/storePhone", "0522123456");
  type("AddNewStorePageUI/storeAddress", "12");
  type("AddNewStorePageUI/storeDescription", "Lamps and lanterns");
  host_->scriptedGallery()->setNextAnswer(formPictureFile(data_.path(), "store.png"));
  tap("AddNewStorePageUI/Click_AddImage");
  frames(1);
  object("AddNewStorePageUI/gpsToggle").getComponent<Toggle>()->setIsOn(true);
  tap("AddNewStorePageUI/Click_SaveNewStore");
  frames(2);
  ASSERT_TRUE(object("AddNewStorePageUI/Click_AddImage/uiImage").activeSelf());
  ASSERT_EQ(object("AddNewStorePageUI/errorMessageField").getComponent<Text>()->text,
            "Please use a valid address!");
  expectGolden("new-store-form");
}

TEST_F(GoldenPagesTest, NewArticleFormWithItsRoomTypeListOpen) {
  ui().SetActivePageTo(ui().AddNewArticlePageUI.get(), true, true, true);
  type("AddNewArticlePageUI/articleName", "Fez Brass Lantern");
  type("AddNewArticlePageUI/articlePrice", "1250");
  host_->scriptedGallery()->setNextAnswer(formPictureFile(data_.path(), "article.png"));
  tap("AddNewArticlePageUI/Click_AddImage:1");
  frames(1);
  tap("AddNewArticlePageUI/collection");
  tap("AddNewArticlePageUI/collectionList/Kitchen");
  tap("AddNewArticlePageUI/collection");
  frames(2);
  ASSERT_TRUE(object("AddNewArticlePageUI/collectionList").activeSelf());
  expectGolden("new-article-form");
}

TEST_F(GoldenPagesTest, GallerySheetOverTheNewStoreForm) {
  const std::filesystem::path folder = data_.path() / "Pictures";
  std::filesystem::create_directories(folder);
  for (int i = 0; i < 4; ++i) {
    const auto hue = static_cast<std::uint8_t>(50 * i);
    const Texture picture = testing::bandedPicture(300 + 100 * i, 300, {hue, 90, 140, 255},
                                                   {230, hue, 60, 255}, {40, 150, hue, 255});
    testing::writeBytes(folder / ("photo-" + std::to_string(i) + ".png"), encodePng(picture));
  }
  scene().setGalleryPicker(std::make_unique<GallerySheetPicker>(scene(), folder));
  ui().SetActivePageTo(ui().AddNewStorePageUI.get(), true, true, true);
  tap("AddNewStorePageUI/Click_AddImage");
  frames(3);
  ASSERT_NE(scene().findByName("GallerySheet"), nullptr);
  expectGolden("gallery-sheet");
}

}  // namespace
}  // namespace habitaro
