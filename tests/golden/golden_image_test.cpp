// The golden comparison itself, on synthetic pictures: what it lets through (rounding noise), what
// it must catch (a shifted edge, a small changed mark, another size, a missing golden) and what a
// failure leaves behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "golden/golden_image.h"
#include "platform/atomic_file.h"
#include "platform/image/picture_codec.h"
#include "platform/temporary_directory.h"

namespace habitaro::golden {
namespace {

// Builds frames in code, changes a known number of their pixels and checks the comparison's count
// and verdict against that number. The plain tests call compareFrames and FrameDifference::within
// directly, while those on GoldenStoreTest go through GoldenStore::check with real files in
// temporary directories. There a store with update set has to write the golden before a store
// without it can compare. Frames are addressed from the bottom row up, but the reported top and
// bottom of a difference count from the top row.
constexpr int kSide = 500;  // 250000 pixels: the default tolerance lets 10 of them change
constexpr std::int64_t kPixels = std::int64_t{kSide} * kSide;

// A 500x500 frame: a grey ramp with a dark 40x20 block whose lower-left corner is at
// (blockX, 40); rows bottom to top.
Texture syntheticFrame(int blockX = 80) {
  Texture frame;
  frame.width = kSide;
  frame.height = kSide;
  // Pixels are appended, not indexed, so the loop order alone lays the rows out bottom to top.
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const bool block = x >= blockX && x < blockX + 40 && y >= 40 && y < 60;
      // Multiplying before dividing keeps the ramp in whole numbers: x = 0 gives 60, x = 80 gives
      // 84 and x = 499 gives 209. The block's red and green lie at least 30 counts below it.
      const auto ramp = static_cast<std::uint8_t>(60 + x * 150 / kSide);
      const std::uint8_t pixel[4] = {block ? std::uint8_t{20} : ramp,
                                     block ? std::uint8_t{30} : ramp,
                                     block ? std::uint8_t{90} : ramp, 255};
      frame.rgba.insert(frame.rgba.end(), pixel, pixel + 4);
    }
  }
  return frame;
}

void setPixel(Texture& frame, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Four bytes a pixel, with y counted from the bottom row. Alpha is left as it was, and nothing
  // checks the range, so x and y must lie inside the frame.
  const std::size_t i = (static_cast<std::size_t>(y) * frame.width + x) * 4;
  frame.rgba[i] = r;
  frame.rgba[i + 1] = g;
  frame.rgba[i + 2] = b;
}

// The count is checked beside the verdict, because a miscount can still fall on the right side of
// the allowance.
struct ComparisonCase {
  const char* what;
  Texture actual;
  bool matches;
  std::int64_t changedPixels;
};

TEST(GoldenCompareTest, NoiseWithinTheChannelToleranceMatchesRealChangesDoNot) {
  const GoldenTolerance tolerance;  // the one the page goldens use
  const Texture golden = syntheticFrame();

  Texture noisy = golden;  // every channel off by the allowance, up and down
  for (std::size_t i = 0; i < noisy.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    // Pixels alternate: bytes 0 to 2 go up, bytes 4 to 6 go down, and so on.
    const int value = noisy.rgba[i] + (i % 8 < 4 ? tolerance.channel : -tolerance.channel);
    // Without the clamp a sum outside 0..255 would wrap in the cast and turn small noise into a
    // large change.
    noisy.rgba[i] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
  }
  // The steps of 17 and 9 run from (10, 5) to (163, 86) without meeting, so exactly 10 pixels
  // differ. Two of them, (95, 50) and (112, 59), fall in the dark block and still differ from it
  // in red.
  Texture fewDots = golden;  // 10 wrong pixels: edges rounded another way
  for (int i = 0; i < 10; ++i)
    setPixel(fewDots, 10 + 17 * i, 5 + 9 * i, 255, 0, 0);
  Texture moreDots = fewDots;  // one more than the allowance
  setPixel(moreDots, 400, 400, 255, 0, 0);
  Texture mark = golden;  // a 6x6 mark, the size of a changed glyph's stroke
  for (int y = 10; y < 16; ++y) {
    for (int x = 20; x < 26; ++x)
      setPixel(mark, x, y, 250, 250, 250);
  }
  Texture faint = golden;  // the block a little lighter everywhere: a changed colour
  for (int y = 40; y < 60; ++y) {
    for (int x = 80; x < 120; ++x)
      setPixel(faint, x, y, 20 + 40, 30 + 40, 90 + 40);
  }

  // Moving the block from 80 to 81 uncovers column 80 and covers column 120, which makes 2 columns
  // of 20 rows, or 40 pixels. The mark is 6 x 6 = 36 and the lighter block 40 x 20 = 800.
  const ComparisonCase cases[] = {
      {"the same frame", golden, true, 0},
      {"noise of the allowance", noisy, true, 0},
      {"a few dots", fewDots, true, 10},
      {"one dot too many", moreDots, false, 11},
      {"the block one pixel to the right", syntheticFrame(81), false, 40},
      {"a 6x6 mark", mark, false, 36},
      {"the block 40 counts lighter", faint, false, 800},
  };
  for (const ComparisonCase& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameDifference difference = compareFrames(c.actual, golden, tolerance.channel);
    EXPECT_TRUE(difference.sameSize);
    EXPECT_EQ(difference.pixels, kPixels);
    EXPECT_EQ(difference.changedPixels, c.changedPixels);
    EXPECT_EQ(difference.within(tolerance), c.matches);
  }
}

TEST(GoldenCompareTest, DifferenceLocatesTheChangeAndMapsItInRed) {
  Texture mark = syntheticFrame();
  for (int y = 10; y < 16; ++y) {
    for (int x = 20; x < 26; ++x)
      setPixel(mark, x, y, 250, 250, 250);
  }
  const FrameDifference difference = compareFrames(mark, syntheticFrame(), 24);
  // Rows 10..15 from the bottom are rows 484..489 from the top.
  EXPECT_EQ(difference.left, 20);
  // The bounds are inclusive: the mark covers columns 20 to 25, so right is 25 and not 26.
  EXPECT_EQ(difference.right, 25);
  EXPECT_EQ(difference.top, kSide - 16);
  EXPECT_EQ(difference.bottom, kSide - 11);
  ASSERT_EQ(difference.map.rgba.size(), mark.rgba.size());
  const auto pixel = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * mark.width + x) * 4;
    return std::vector<int>(difference.map.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                            difference.map.rgba.begin() + static_cast<std::ptrdiff_t>(i) + 4);
  };
  // The map keeps the frame's row order, so y = 12 from the bottom lies inside the mark.
  const std::vector<int> changed = pixel(22, 12);
  EXPECT_GE(changed[0], 200);
  EXPECT_EQ(changed[1], 0);
  EXPECT_EQ(changed[2], 0);
  const std::vector<int> kept = pixel(150, 12);  // grey, dimmer than the ramp under it
  EXPECT_EQ(kept[0], kept[1]);
  EXPECT_EQ(kept[1], kept[2]);
  // The ramp at x = 150 is 60 + 45 = 105, so the kept pixel has to be darker than that.
  EXPECT_LT(kept[0], 60 + 150 * 150 / kSide);
  EXPECT_EQ(kept[3], 255);
}

TEST(GoldenCompareTest, FramesOfAnotherSizeNeverMatch) {
  Texture smaller = syntheticFrame();
  // Height and bytes are cut together, which drops the topmost row and leaves a well-formed frame.
  smaller.height = kSide - 1;
  smaller.rgba.resize(static_cast<std::size_t>(kSide) * (kSide - 1) * 4);
  const FrameDifference difference = compareFrames(smaller, syntheticFrame(), 255);
  EXPECT_FALSE(difference.sameSize);
  // No two bytes differ by more than 255, so only the size can make this fail.
  EXPECT_FALSE(difference.within({255, 1.0}));
}

class GoldenStoreTest : public ::testing::Test {
 protected:
  // Each call builds a new store on the same two directories, so a golden written by store(true)
  // is there for a later store(false) in the same test.
  GoldenStore store(bool update) const {
    GoldenStore result;
    result.goldens = goldens_.path();
    // This subfolder does not exist at the start, so its presence shows whether a check has
    // written failure pictures.
    result.failures = failures_.path() / "golden-failures";
    result.update = update;
    return result;
  }
  TemporaryDirectory goldens_;
  TemporaryDirectory failures_;
};

TEST_F(GoldenStoreTest, MissingGoldenFailsAndNamesTheScript) {
  const ::testing::AssertionResult result = store(false).check("page", syntheticFrame());
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("scripts/update-goldens"), std::string::npos)
      << result.message();
  // A check without update must not create the golden itself, or the next run would pass against
  // an unreviewed picture.
  EXPECT_FALSE(std::filesystem::exists(goldens_.path() / "page.png"));
}

TEST_F(GoldenStoreTest, UpdateWritesTheGoldenThatLaterChecksCompareWith) {
  ASSERT_TRUE(store(true).check("page", syntheticFrame()));
  const std::optional<std::vector<std::uint8_t>> written =
      readWholeFile(goldens_.path() / "page.png");
  ASSERT_TRUE(written.has_value());
  const std::optional<Texture> decoded = decodePicture(*written);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->rgba, syntheticFrame().rgba);  // orientation and pixels kept

  EXPECT_TRUE(store(false).check("page", syntheticFrame()));
  EXPECT_FALSE(std::filesystem::exists(failures_.path() / "golden-failures"));
}

TEST_F(GoldenStoreTest, MismatchWritesTheFrameAndTheDifferenceAndSaysWhere) {
  ASSERT_TRUE(store(true).check("page", syntheticFrame()));
  // Three pixels to the right changes columns 80 to 82 and 120 to 122, which is 6 x 20 = 120
  // pixels, the count expected in the message.
  const ::testing::AssertionResult result = store(false).check("page", syntheticFrame(83));
  ASSERT_FALSE(result);
  const std::string message = result.message();
  const std::filesystem::path actual = failures_.path() / "golden-failures" / "page.actual.png";
  const std::filesystem::path diff = failures_.path() / "golden-failures" / "page.diff.png";
  EXPECT_NE(message.find(actual.string()), std::string::npos) << message;
  EXPECT_NE(message.find(diff.string()), std::string::npos) << message;
  EXPECT_NE(message.find("120 of 250000 pixels"), std::string::npos) << message;

  const std::optional<std::vector<std::uint8_t>> actualBytes = readWholeFile(actual);
  ASSERT_TRUE(actualBytes.has_value());
  EXPECT_EQ(decodePicture(*actualBytes)->rgba, syntheticFrame(83).rgba);
  const std::optional<std::vector<std::uint8_t>> diffBytes = readWholeFile(diff);
  ASSERT_TRUE(diffBytes.has_value());
  EXPECT_EQ(decodePicture(*diffBytes)->width, kSide);
}

}  // namespace
}  // namespace habitaro::golden
