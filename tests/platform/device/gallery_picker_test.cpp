// The scripted gallery and the picker's loader: answers before and after requests, pictures
// scaled to the maximum size, and everything that is not a usable picture refused with a reason.

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/device/picture_loader.h"
#include "platform/device/scripted_gallery_picker.h"
#include "platform/image/picture_codec.h"
#include "platform/temporary_directory.h"
#include "support/test_pictures.h"

namespace habitaro {
namespace {

using testing::Rgba;

constexpr Rgba kRed{220, 30, 30, 255};
constexpr Rgba kGreen{30, 180, 60, 255};
constexpr Rgba kBlue{30, 60, 200, 255};

TEST(ScriptedGalleryPickerTest, AnswersOnceEachRequestWhicheverComesFirst) {
  ScriptedGalleryPicker picker;
  std::vector<std::optional<std::string>> answers;
  const auto record = [&](std::optional<std::string> path) { answers.push_back(std::move(path)); };

  // An answer scripted first waits for the request; the request is answered at the next poll.
  picker.setNextAnswer("/pictures/a.jpg");
  EXPECT_EQ(picker.pickImage("image/*", "", record), PickerPermission::Granted);
  EXPECT_TRUE(answers.empty());
  picker.poll();
  picker.poll();
  EXPECT_THAT(answers, ::testing::ElementsAre(std::optional<std::string>("/pictures/a.jpg")));

  // A request stays open until the script answers; a cancel is an answer of none.
  picker.pickImage("image/*", "", record);
  picker.poll();
  EXPECT_TRUE(picker.requestOpen());
  picker.setNextAnswer(std::nullopt);
  picker.poll();
  EXPECT_FALSE(picker.requestOpen());
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], std::nullopt);

  // A second request replaces the open one, which is answered with none at once.
  picker.pickImage("image/*", "", record);
  picker.pickImage("image/*", "", record);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2], std::nullopt);
  picker.setNextAnswer("/pictures/b.png");
  picker.poll();
  EXPECT_THAT(answers.back(), ::testing::Optional(std::string("/pictures/b.png")));
  EXPECT_EQ(picker.requests(), 4);
}

TEST(PickerPermissionTest, NamesAsThePlatformSpellsThem) {
  EXPECT_EQ(pickerPermissionName(PickerPermission::Denied), "Denied");
  EXPECT_EQ(pickerPermissionName(PickerPermission::Granted), "Granted");
  EXPECT_EQ(pickerPermissionName(PickerPermission::ShouldAsk), "ShouldAsk");
}

class PictureLoaderTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path file = folder_.path() / name;
    testing::writeBytes(file, bytes);
    return file;
  }
  TemporaryDirectory folder_;
};

TEST_F(PictureLoaderTest, LargePicturesComeDownToTheMaximumSizeInTheirProportions) {
  const Texture banded = testing::bandedPicture(1600, 1200, kRed, kGreen, kBlue);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int maxSize;
    int width, height;
  } cases[] = {
      // A JPEG decoded at a reduced scale (1/4: 400x300), then averaged down.
      {"photo.jpg", encodeJpeg(banded, 95), 200, 200, 150},
      {"photo.png", encodePng(banded), 200, 200, 150},
      // Already small enough, or no limit: as it is.
      {"small.jpg", encodeJpeg(testing::bandedPicture(120, 80, kRed, kGreen, kBlue), 95), 200, 120,
       80},
      {"whole.jpg", encodeJpeg(banded, 95), 0, 1600, 1200},
      // Taller than wide: the height is the side that is limited.
      {"tall.png", encodePng(testing::bandedPicture(300, 480, kRed, kGreen, kBlue)), 200, 125, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PictureLoadOptions options;
    options.maxSize = c.maxSize;
    std::string error;
    const std::optional<Texture> picture =
        loadPictureAtPath(write(c.name, c.bytes), options, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->name, c.name);
    // The bands stay where they were.
    const int y = picture->height / 2;
    EXPECT_TRUE(testing::near(testing::pixelAt(*picture, picture->width / 8, y), kRed, 12));
    EXPECT_TRUE(testing::near(testing::pixelAt(*picture, picture->width / 2, y), kGreen, 12));
    EXPECT_TRUE(testing::near(testing::pixelAt(*picture, picture->width * 7 / 8, y), kBlue, 12));
  }
}

TEST_F(PictureLoaderTest, WhatIsNotAUsablePictureIsRefusedWithItsReason) {
  const std::vector<std::uint8_t> jpeg =
      encodeJpeg(testing::bandedPicture(640, 480, kRed, kGreen, kBlue), 90);
  const std::string text = "not a picture at all";
  const std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
  PictureLimits small;
  small.maxSide = 400;
  const struct {
    const char* name;
    std::filesystem::path file;
    PictureLoadOptions options;
    PictureLimits limits;
    std::uintmax_t maxFileBytes;
    const char* reason;
  } cases[] = {
      {"missing", folder_.path() / "nowhere.jpg", {200}, {}, 1u << 20, "no such file"},
      {"a folder", folder_.path(), {200}, {}, 1u << 20, "no such file"},
      {"text named as a picture",
       write("notes.jpg",
             std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
       {200},
       {},
       1u << 20,
       "not a PNG or JPEG"},
      {"truncated JPEG", write("cut.jpg", truncated), {200}, {}, 1u << 20, "JPEG"},
      {"beyond the decoder's limits",
       write("big.jpg", jpeg),
       {200},
       small,
       1u << 20,
       "larger than 400"},
      {"beyond the file limit", write("heavy.jpg", jpeg), {200}, {}, 100, "more than 100"},
      {"linear colour", write("linear.jpg", jpeg), {200, true, true, true}, {}, 1u << 20, "linear"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(loadPictureAtPath(c.file, c.options, &error, c.limits, c.maxFileBytes));
    EXPECT_THAT(error, ::testing::HasSubstr(c.reason));
  }
}

TEST(ShrinkToFitTest, TransparentPixelsDoNotColourTheirNeighbours) {
  // Left half transparent red, right half opaque blue: every averaged pixel is blue (or clear).
  Texture picture = testing::bandedPicture(64, 8, {255, 0, 0, 0}, {255, 0, 0, 0}, kBlue);
  for (int y = 0; y < 8; ++y) {
    for (int x = 32; x < 64; ++x) {
      std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * 64 + x) * 4];
      p[0] = kBlue.r, p[1] = kBlue.g, p[2] = kBlue.b, p[3] = 255;
    }
  }
  const Texture shrunk = shrinkToFit(picture, 5);
  ASSERT_EQ(shrunk.width, 5);
  ASSERT_EQ(shrunk.height, 1);
  const Rgba middle = testing::pixelAt(shrunk, 2, 0);
  EXPECT_EQ(middle.r, kBlue.r);
  EXPECT_EQ(middle.b, kBlue.b);
  EXPECT_GT(middle.a, 0);
  EXPECT_LT(middle.a, 255);
  EXPECT_EQ(testing::pixelAt(shrunk, 0, 0).a, 0);
  EXPECT_EQ(testing::pixelAt(shrunk, 4, 0), kBlue);
}

}  // namespace
}  // namespace habitaro
