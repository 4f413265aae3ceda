/*
 * Checks that KTX2 files are read and transcoded to RGBA and ETC2 correctly, and that damaged ones
 * are refused with a message naming the place. Sample bytes go through ktx2::read to become a
 * ktx2::File, which the transcoders turn into pixels or blocks; these are compared with the source
 * PNG and with each other. Damage is applied at two stages: to raw bytes before reading, for
 * faults the reader must catch, and to a parsed File, for faults that show during transcoding.
 * Expected sizes and messages rest on the 64x64 samples with seven levels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/image/ktx2_reader.h"
#include "platform/image/ktx2_transcode.h"
#include "platform/image/picture_codec.h"
#include "support/etc2_decode.h"
#include "support/shared_models.h"

namespace habitaro {
namespace {

const std::filesystem::path kData = std::filesystem::path(HABITARO_SOURCE_DIR) / "tests/data/ktx2";

std::vector<std::uint8_t> dataFile(const std::string& name) {
  return testing::readFileBytes(kData / name);
}

// A failed read is recorded without stopping the test, and an empty File comes back. Callers
// therefore assert the level count before they index levels.
ktx2::File readOrFail(const std::vector<std::uint8_t>& bytes) {
  std::string error;
  std::optional<ktx2::File> file = ktx2::read(bytes, {}, error);
  EXPECT_TRUE(file) << error;
  return file ? std::move(*file) : ktx2::File{};
}

struct Difference {
  double meanColour = 0;
  double meanAlpha = 0;
  int largest = 0;
};

// How far `a` is from `b`, both rows in the same order.
Difference differenceOf(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  Difference d;
  // Buffers that cannot be compared get huge differences, so the upper bounds in the tests fail
  // instead of passing on zeros. This also catches a height mismatch, since the sample test
  // compares widths alone.
  if (a.size() != b.size() || a.empty()) return {1e9, 1e9, 255};
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int miss = std::abs(int(a[i]) - int(b[i]));
    // The largest miss covers all four channels, while the means keep alpha (each fourth byte)
    // apart from colour.
    d.largest = std::max(d.largest, miss);
    (i % 4 == 3 ? d.meanAlpha : d.meanColour) += miss;
  }
  // Sums become means per channel value: a 64x64 picture has 16384 bytes, so colour is divided by
  // 12288 and alpha by 4096.
  d.meanColour /= double(a.size()) * 3 / 4;
  d.meanAlpha /= double(a.size()) / 4;
  return d;
}

// Rows of a Texture (bottom first) turned top first, as blocks lie.
std::vector<std::uint8_t> topFirst(const Texture& picture) {
  std::vector<std::uint8_t> rows(picture.rgba.size());
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
  for (int y = 0; y < picture.height; ++y) {
    // Row y lands at height - 1 - y: with 64 rows, row 0 is copied to row 63.
    std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
                rows.begin() + static_cast<std::ptrdiff_t>((picture.height - 1 - y) * stride));
  }
  return rows;
}

struct Sample {
  const char* file;
  const char* source;  // the PNG the encoder was given
  ktx2::Payload payload;
  // Selects the expected ETC2 format as well as the alpha bound: loose for a picture with real
  // alpha, nearly zero for an opaque one.
  bool alpha;
  // Mean absolute error per colour channel: just above what the encoder itself reports for
  // its file (10.07 and 8.08 with -stats), so a decode that strays from its blocks fails.
  double colourTolerance;
};

constexpr Sample kSamples[] = {
    {"etc1s_rgb.ktx2", "rgb.png", ktx2::Payload::Etc1s, false, 10.3},
    {"etc1s_rgba.ktx2", "rgba.png", ktx2::Payload::Etc1s, true, 8.3},
};

class Ktx2Samples : public ::testing::TestWithParam<Sample> {};

TEST_P(Ktx2Samples, TranscodesCloseToTheEncodersSource) {
  const Sample& sample = GetParam();
  const ktx2::File file = readOrFail(dataFile(sample.file));
  EXPECT_EQ(file.payload, sample.payload);
  EXPECT_EQ(file.alpha, sample.alpha);
  EXPECT_TRUE(file.srgb);
  EXPECT_EQ(file.width, 64);
  // Fatal, because back() and levels[0] below need a level to exist.
  ASSERT_EQ(file.levels.size(), 7u);  // 64 down to 1
  EXPECT_EQ(file.levels.back().width, 1);

  std::string error;
  const std::optional<Texture> source = decodePicture(dataFile(sample.source), &error);
  ASSERT_TRUE(source) << error;
  const std::optional<Texture> rgba = ktx2::transcodeToRgba(file, error);
  ASSERT_TRUE(rgba) << error;
  ASSERT_EQ(rgba->width, source->width);
  // Both are Textures with rows in the same order, so no flip is needed here.
  const Difference fromSource = differenceOf(rgba->rgba, source->rgba);
  EXPECT_LT(fromSource.meanColour, sample.colourTolerance);
  // For the opaque sample, 0.01 over 4096 pixels leaves room for a total alpha miss of 40 and no
  // more.
  EXPECT_LT(fromSource.meanAlpha, sample.alpha ? 6.0 : 0.01);

  // The ETC2 blocks must show what the CPU path shows: colour exactly, alpha as closely as an
  // EAC block can follow an ETC1S one.
  const std::optional<CompressedTexture> etc2 = ktx2::transcodeToEtc2(file, error);
  ASSERT_TRUE(etc2) << error;
  EXPECT_TRUE(isWholeCompressedTexture(*etc2));
  EXPECT_EQ(etc2->format, sample.alpha ? BlockFormat::Etc2Rgba : BlockFormat::Etc2Rgb);
  EXPECT_EQ(etc2->levels.size(), file.levels.size());
  // The decoder is given no format, just the block size: ETC2 RGB blocks take 8 bytes, and RGBA
  // blocks take 16 with their EAC half.
  const std::vector<std::uint8_t> fromBlocks = testing::decodeEtc2Level(
      etc2->levels[0].blocks, 64, 64, static_cast<int>(blockBytes(etc2->format)));
  // The RGBA picture is flipped because the decoded blocks come out top row first; unflipped, the
  // exact colour match would fail.
  const Difference fromCpu = differenceOf(fromBlocks, topFirst(*rgba));
  EXPECT_EQ(fromCpu.meanColour, 0.0);
  EXPECT_LT(fromCpu.meanAlpha, 1.0);
  // Colour already matches exactly, so this bounds the worst single alpha value, which a low mean
  // could hide.
  EXPECT_LE(fromCpu.largest, 8);
}

INSTANTIATE_TEST_SUITE_P(Files, Ktx2Samples, ::testing::ValuesIn(kSamples), [](const auto& info) {
  std::string name = info.param.file;
  // Test names may not contain a dot, so the extension is cut: "etc1s_rgb.ktx2" gives "etc1s_rgb".
  return name.substr(0, name.find('.'));
});

// Little-endian fields of a KTX2 file, to damage a good one in place.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  // Copied bytewise, so the offset need not be aligned. The caller must keep at + 4 within the
  // buffer, as nothing here checks it.
  std::memcpy(bytes.data() + at, &value, 4);
}
void put64(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value) {
  std::memcpy(bytes.data() + at, &value, 8);
}
std::uint32_t get32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
std::uint64_t get64(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes.data() + at, 8);
  return value;
}

// The descriptor's offset and length are 32-bit fields, while those of the global data and levels
// are 64-bit; use the matching get and put.
constexpr std::size_t kDfdOffset = 48;
constexpr std::size_t kDfdLength = 52;
constexpr std::size_t kSgdOffset = 64;
constexpr std::size_t kSgdLength = 72;
constexpr std::size_t kLevel0 = 80;  // byteOffset, byteLength, uncompressedByteLength

struct Damage {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*apply)(std::vector<std::uint8_t>&);
  const char* error;  // a part of the message, which names the place
};

// Each entry spoils one thing in an otherwise good file, so the expected message can come from
// that check. A header of 79 bytes is one short of kLevel0. An offset of 2^64 - 5 wraps once a
// length of 5 or more is added. Eight levels is one more than 64x64 allows. Entries that damage
// the global data or the descriptor first read its offset from the header, so they follow the
// sample if its layout moves.
const Damage kReaderDamage[] = {
    {"TruncatedHeader", [](auto& b) { b.resize(79); }, "KTX2 header"},
    {"TruncatedLevelData", [](auto& b) { b.resize(b.size() - 10); }, "KTX2 level 0: bytes"},
    {"LevelOffsetOverflows", [](auto& b) { put64(b, kLevel0, ~std::uint64_t{0} - 4); },
     "KTX2 level 0: size overflows"},
    {"LevelLengthOverruns", [](auto& b) { put64(b, kLevel0 + 8, 1ull << 40); },
     "KTX2 level 0: bytes"},
    {"DescriptorOverruns", [](auto& b) { put32(b, kDfdLength, 0xFFFFFF00u); },
     "KTX2 data format descriptor: bytes"},
    {"GlobalDataOverruns", [](auto& b) { put64(b, kSgdLength, get64(b, kSgdLength) + b.size()); },
     "KTX2 BasisLZ global data: bytes"},
    {"CodebookPastGlobalData",
     [](auto& b) { put32(b, static_cast<std::size_t>(get64(b, kSgdOffset)) + 4, 0x7FFFFFFFu); },
     "KTX2 BasisLZ global data endpoints"},
    {"SliceOutsideItsLevel",
     [](auto& b) { put32(b, static_cast<std::size_t>(get64(b, kSgdOffset)) + 20 + 8, 1u << 20); },
     "KTX2 level 0 colour slice"},
    {"NoPixels", [](auto& b) { put32(b, 20, 0); }, "no pixels"},
    {"TooWide", [](auto& b) { put32(b, 20, 100000); }, "texture side limit"},
    {"MoreLevelsThanTheSizeHas", [](auto& b) { put32(b, 40, 8); }, "8 levels for a 64x64"},
    {"NotABasisPayload", [](auto& b) { put32(b, 12, 37); }, "vkFormat 37"},
    {"ACubeMap", [](auto& b) { put32(b, 36, 6); }, "only 2D pictures"},
    {"ZstdForEtc1s", [](auto& b) { put32(b, 44, 2); }, "supercompression scheme 2"},
    {"UnknownColourModel", [](auto& b) { b[get32(b, kDfdOffset) + 12] = 1; }, "colour model 1"},
};

class Ktx2ReaderDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(Ktx2ReaderDamage, IsRefusedWithThePlaceNamed) {
  std::vector<std::uint8_t> bytes = dataFile("etc1s_rgb.ktx2");
  GetParam().apply(bytes);
  std::string error;
  EXPECT_FALSE(ktx2::read(bytes, {}, error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, Ktx2ReaderDamage, ::testing::ValuesIn(kReaderDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ktx2Reader, KeepsNoMoreThanItsAllowance) {
  std::string error;
  // The file is intact, so the refusal comes from the 1000-byte allowance, which the message must
  // quote.
  EXPECT_FALSE(ktx2::read(dataFile("etc1s_rgb.ktx2"), {8192, 1000}, error));
  EXPECT_NE(error.find("exceeds the limit of 1000 bytes"), std::string::npos) << error;
}

// Damage the reader cannot see: it shows when the codebooks or slices are decoded.
TEST(Ktx2Transcode, DamagedCodebooksAndSlicesAreErrorsNotCrashes) {
  const ktx2::File good = readOrFail(dataFile("etc1s_rgba.ktx2"));
  std::string error;

  ktx2::File emptyTables = good;
  // Zeroing keeps the table's size, so the fault lies in its contents and has to be found by the
  // codebook decoder.
  std::fill(emptyTables.global.endpoints.begin(), emptyTables.global.endpoints.end(), 0);
  EXPECT_FALSE(ktx2::transcodeToEtc2(emptyTables, error));
  EXPECT_NE(error.find("BasisLZ endpoint codebook"), std::string::npos) << error;

  ktx2::File shortSlice = good;
  // One byte still lies inside the level, so the slice fails by running out of data while being
  // decoded.
  shortSlice.levels[0].alphaLength = 1;
  EXPECT_FALSE(ktx2::transcodeToRgba(shortSlice, error));
  EXPECT_NE(error.find("KTX2 level 0 alpha slice: the data ends early"), std::string::npos)
      << error;

  ktx2::File fewSelectors = good;
  // Count and bytes shrink together. The check asks just for "BasisLZ", leaving open which
  // decoding step reports it.
  fewSelectors.global.selectorCount = 1;
  fewSelectors.global.selectors.resize(4);
  EXPECT_FALSE(ktx2::transcodeToEtc2(fewSelectors, error));
  EXPECT_NE(error.find("BasisLZ"), std::string::npos) << error;
}

// UASTC levels are inflated from zstd and checked against the blocks their size needs.
TEST(Ktx2Reader, InflatesZstdUastcLevelsToTheirBlocks) {
  for (const char* name : {"uastc_rgb.ktx2", "uastc_rgba.ktx2"}) {
    SCOPED_TRACE(name);
    const ktx2::File file = readOrFail(dataFile(name));
    EXPECT_EQ(file.payload, ktx2::Payload::Uastc);
    EXPECT_EQ(file.alpha, std::string(name) == "uastc_rgba.ktx2");
    ASSERT_EQ(file.levels.size(), 7u);
    for (const ktx2::Level& level : file.levels) {
      // UASTC stores each 4x4 block in 16 bytes, and partial blocks round up: 64x64 needs 16 * 16
      // * 16 = 4096 bytes, and the 2x2 level still needs one block of 16.
      EXPECT_EQ(level.bytes.size(),
                std::size_t((level.width + 3) / 4) * ((level.height + 3) / 4) * 16);
    }
  }
  std::vector<std::uint8_t> bytes = dataFile("uastc_rgb.ktx2");
  std::string error;
  std::vector<std::uint8_t> wrongSize = bytes;
  // Raises the declared uncompressed length by one block, from 4096 to 4112, leaving the
  // compressed data alone.
  put64(wrongSize, kLevel0 + 16, get64(wrongSize, kLevel0 + 16) + 16);
  EXPECT_FALSE(ktx2::read(wrongSize, {}, error));
  EXPECT_NE(error.find("KTX2 level 0: 4112 bytes inflated, 4096 expected"), std::string::npos)
      << error;
  std::vector<std::uint8_t> damagedFrame = bytes;
  // A frame cut short (zstd frames carry no checksum here, so damage inside one may go unseen).
  put64(damagedFrame, kLevel0 + 8, get64(bytes, kLevel0 + 8) - 8);
  EXPECT_FALSE(ktx2::read(damagedFrame, {}, error));
  EXPECT_NE(error.find("KTX2 level 0: zstd"), std::string::npos) << error;
}

// The shared sample is a raw UASTC picture (no supercompression).
TEST(Ktx2Reader, ReadsTheSharedSample) {
  const auto folder = testing::sharedModelsFolder(HABITARO_SOURCE_DIR);
  // The folder is tested first, since it may be empty and is dereferenced in the second half.
  if (!folder || !std::filesystem::exists(*folder / "extensions/test.ktx2")) {
    std::printf("skipped: ../shared/models not present\n");
    GTEST_SKIP() << "../shared/models not present";
  }
  const ktx2::File file = readOrFail(testing::readFileBytes(*folder / "extensions/test.ktx2"));
  EXPECT_EQ(file.payload, ktx2::Payload::Uastc);
  EXPECT_EQ(file.width, 256);
  EXPECT_EQ(file.height, 256);
  ASSERT_EQ(file.levels.size(), 1u);
  // A side of 256 pixels makes 64 blocks, so the single level holds 65536 bytes.
  EXPECT_EQ(file.levels[0].bytes.size(), 64u * 64 * 16);
}

}  // namespace
}  // namespace habitaro
