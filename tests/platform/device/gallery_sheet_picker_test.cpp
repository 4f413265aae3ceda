// The windowed app's gallery sheet: the folder's pictures as thumbnails over the app, a tap on one
// picks its file, Cancel and the scrim cancel, and a folder that cannot be read denies access.

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/device/gallery_sheet_picker.h"
#include "platform/image/picture_codec.h"
#include "platform/temporary_directory.h"
#include "support/app_fixture.h"
#include "support/test_pictures.h"

namespace habitaro {
namespace {

// Runs the picker inside a launched app, over a picture folder that belongs to the test. The scene
// takes ownership of the picker, and picker_ only borrows it, so it must not be used once a test
// has set another picker.
class GallerySheetPickerTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    launch();
    const auto picture = [](testing::Rgba colour) {
      return testing::bandedPicture(600, 400, colour, colour, colour);
    };
    // Written before a-lamp.png and with an upper-case extension, so the expected list depends on
    // sorting by name and on accepting "JPG" as well as "png". The text file must be left out.
    testing::writeBytes(pictures_.path() / "b-sofa.JPG",
                        encodeJpeg(picture({200, 90, 40, 255}), 90));
    testing::writeBytes(pictures_.path() / "a-lamp.png", encodePng(picture({240, 200, 60, 255})));
    testing::writeBytes(pictures_.path() / "c-notes.txt", std::vector<std::uint8_t>{'h', 'i'});
    auto sheet = std::make_unique<GallerySheetPicker>(scene(), pictures_.path());
    // Taken before the move below, which empties `sheet`.
    picker_ = sheet.get();
    scene().setGalleryPicker(std::move(sheet));
  }
  PickerPermission open() {
    return picker_->pickImage("image/*", "", [this](std::optional<std::string> path) {
      answers_.push_back(std::move(path));
    });
  }

  TemporaryDirectory pictures_;
  GallerySheetPicker* picker_ = nullptr;
  std::vector<std::optional<std::string>> answers_;
};

TEST_F(GallerySheetPickerTest, ShowsThePicturesOfTheFolderAndPicksTheTappedOne) {
  EXPECT_EQ(open(), PickerPermission::Granted);
  ASSERT_NE(picker_->sheet(), nullptr);
  EXPECT_THAT(picker_->pictures(), ::testing::ElementsAre(pictures_.path() / "a-lamp.png",
                                                          pictures_.path() / "b-sofa.JPG"));
  frames(2);
  GameObject& lamp = object("GallerySheet/Pictures/Content/a-lamp.png");
  ASSERT_TRUE(lamp.getComponent<RawImage>()->texture);
  // The file is 600 pixels wide; the texture shown has the thumbnail's width instead.
  EXPECT_EQ(lamp.getComponent<RawImage>()->texture->width, GallerySheetPicker::kThumbnailSide);
  EXPECT_TRUE(answers_.empty());

  tap("GallerySheet/Pictures/Content/b-sofa.JPG");
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0], (pictures_.path() / "b-sofa.JPG").string());
  // The answer is already there after the tap, but the sheet is only required to be gone one frame
  // later.
  frames(1);
  EXPECT_EQ(picker_->sheet(), nullptr);
  EXPECT_EQ(scene().findByName("GallerySheet"), nullptr);
}

TEST_F(GallerySheetPickerTest, CancelOrATapAboveTheSheetAnswersNone) {
  open();
  tap("GallerySheet/Cancel");
  open();
  frames(1);
  // Above the sheet, on the scrim.
  scene().input().touchDown(0, glm::vec2(540.0f, 1850.0f));
  // Press and release are put in separate frames, so the scene handles them as a touch that begins
  // and then ends.
  frames(1);
  scene().input().touchUp(0);
  frames(1);
  EXPECT_THAT(answers_, ::testing::ElementsAre(std::nullopt, std::nullopt));
  EXPECT_EQ(scene().findByName("GallerySheet"), nullptr);
}

TEST_F(GallerySheetPickerTest, AFolderThatCannotBeReadDeniesAndAnswersNone) {
  scene().setGalleryPicker(
      std::make_unique<GallerySheetPicker>(scene(), pictures_.path() / "no-such-folder"));
  std::vector<std::optional<std::string>> answers;
  // Being denied does not drop the callback: the return value says Denied at once, and the empty
  // answer follows in the next frame. A caller that acts on both would handle the same refusal
  // twice.
  EXPECT_EQ(scene().galleryPicker().pickImage(
                "image/*", "", [&](std::optional<std::string> path) { answers.push_back(path); }),
            PickerPermission::Denied);
  EXPECT_TRUE(answers.empty());
  frames(1);
  EXPECT_THAT(answers, ::testing::ElementsAre(std::nullopt));
}

}  // namespace
}  // namespace habitaro
