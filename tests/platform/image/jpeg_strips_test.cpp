// Large JPEGs that we wrote carry restart markers and decode in strips as jobs of a pool; the
// strips must give exactly what one decode of the whole file gives.

#include <turbojpeg.h>

#include <gtest/gtest.h>

#include <random>

#include "platform/image/jpeg_layout.h"
#include "platform/image/picture_codec.h"
#include "platform/jobs/job_pool.h"

namespace habitaro {
namespace {

Texture noisyPicture(int width, int height) {
  Texture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4), ""};
  std::minstd_rand random(5);
  for (std::size_t i = 0; i < picture.rgba.size(); ++i) {
    const std::size_t pixel = i / 4;
    picture.rgba[i] =
        static_cast<std::uint8_t>((pixel % width + pixel / width + random() % 40) & 0xFF);
  }
  return picture;
}

// The whole file in one TurboJPEG call, rows bottom to top like the texture.
std::vector<std::uint8_t> decodeWhole(const std::vector<std::uint8_t>& file, int width,
                                      int height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  tjhandle decoder = tjInitDecompress();
  const int result = tjDecompress2(decoder, file.data(), file.size(), rgba.data(), width, 0, height,
                                   TJPF_RGBA, TJFLAG_BOTTOMUP);
  tjDestroy(decoder);
  EXPECT_EQ(result, 0) << tjGetErrorStr2(nullptr);
  return rgba;
}

TEST(JpegStrips, StripsDecodeToExactlyTheWholeFilesPixels) {
  // Sizes with a partial last interval and widths that are not whole blocks, at the cache's
  // quality (full colour resolution: the files that are cut).
  const struct {
    int width, height, quality;
  } cases[] = {{1024, 1024, 100}, {613, 1001, 100}, {2000, 520, 95}};
  JobPool pool(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::vector<std::uint8_t> file = encodeJpeg(noisyPicture(c.width, c.height), c.quality);
    const std::optional<jpeg_layout::Layout> layout = jpeg_layout::readLayout(file);
    ASSERT_TRUE(layout.has_value());
    const int rowsPerInterval = layout->rowsPerInterval * layout->mcuHeight;
    EXPECT_EQ(layout->intervals.size(),
              std::size_t((c.height + rowsPerInterval - 1) / rowsPerInterval));
    const std::optional<Texture> strips = decodePicture(file, nullptr, {}, 0, {&pool});
    ASSERT_TRUE(strips.has_value());
    EXPECT_TRUE(strips->rgba == decodeWhole(file, c.width, c.height));
  }
}

TEST(JpegStrips, FilesThatCannotBeCutAreLeftWhole) {
  const std::vector<std::uint8_t> file = encodeJpeg(noisyPicture(640, 640), 100);
  ASSERT_TRUE(jpeg_layout::readLayout(file).has_value());
  // Halved colour rows are smoothed across strip edges when upsampled: such files stay whole
  // and still decode to what one decode gives.
  const std::vector<std::uint8_t> subsampled = encodeJpeg(noisyPicture(900, 700), 80);
  EXPECT_FALSE(jpeg_layout::readLayout(subsampled).has_value());
  ASSERT_TRUE(decodePicture(subsampled).has_value());
  EXPECT_TRUE(decodePicture(subsampled)->rgba == decodeWhole(subsampled, 900, 700));
  // Without its restart interval the file has nothing to cut at; a cut-off file has no end.
  std::vector<std::uint8_t> noRestarts = file;
  for (std::size_t i = 0; i + 1 < noRestarts.size(); ++i) {
    if (noRestarts[i] == 0xFF && noRestarts[i + 1] == 0xDD)
      noRestarts[i + 5] = noRestarts[i + 4] = 0;
  }
  EXPECT_FALSE(jpeg_layout::readLayout(noRestarts).has_value());
  const std::vector<std::uint8_t> cut(file.begin(), file.begin() + file.size() / 2);
  EXPECT_FALSE(jpeg_layout::readLayout(cut).has_value());
  std::string error;
  EXPECT_FALSE(decodePicture(cut, &error).has_value());
  EXPECT_FALSE(error.empty());
  // A damaged interval fails its strip; the whole file is then refused as the library says.
  std::vector<std::uint8_t> damaged = file;
  const jpeg_layout::Layout layout = *jpeg_layout::readLayout(file);
  const auto [begin, end] = layout.intervals[3];
  for (std::size_t i = begin; i < begin + (end - begin) / 2; ++i)
    damaged[i] = 0xFF;
  JobPool pool(2);
  EXPECT_FALSE(decodePicture(damaged, nullptr, {}, 0, {&pool}).has_value());
}

// A header that ends early, or a scan header shorter than its components need, is refused
// without reading a byte past the file or cutting at the wrong place. Every file is its own
// exact-size buffer, so a read past the end is caught by the address sanitizer.
TEST(JpegStrips, ShortOrInconsistentHeadersAreRefused) {
  // The start of the picture and a one-component frame of 8x8.
  const std::vector<std::uint8_t> header = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00,
                                            0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00};
  const struct {
    const char* name;
    std::vector<std::uint8_t> tail;
  } scans[] = {
      {"scan header of its length alone", {0xFF, 0xDA, 0x00, 0x02}},
      {"scan header ending after its count", {0xFF, 0xDA, 0x00, 0x03, 0x01}},
  };
  for (const auto& scan : scans) {
    SCOPED_TRACE(scan.name);
    std::vector<std::uint8_t> file = header;
    file.insert(file.end(), scan.tail.begin(), scan.tail.end());
    EXPECT_FALSE(jpeg_layout::readLayout(file).has_value());
  }

  const std::vector<std::uint8_t> whole = encodeJpeg(noisyPicture(640, 640), 100);
  const std::optional<jpeg_layout::Layout> layout = jpeg_layout::readLayout(whole);
  ASSERT_TRUE(layout.has_value());
  for (std::size_t size = 0; size < layout->entropyAt + 16; ++size) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + size);
    EXPECT_FALSE(jpeg_layout::readLayout(cut).has_value()) << "cut after " << size << " bytes";
  }

  // The scan header says it is shorter than its three component specifications: the entropy
  // data would be taken to start inside the header.
  std::vector<std::uint8_t> shortScan = whole;
  for (std::size_t i = 0; i + 3 < shortScan.size(); ++i) {
    if (shortScan[i] == 0xFF && shortScan[i + 1] == 0xDA) {
      ASSERT_EQ(shortScan[i + 3], 12u);  // 6 + 2 * 3 components
      shortScan[i + 3] = 6;
      break;
    }
  }
  EXPECT_FALSE(jpeg_layout::readLayout(shortScan).has_value());
}

}  // namespace
}  // namespace habitaro
