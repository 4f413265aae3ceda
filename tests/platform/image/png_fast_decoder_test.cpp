// The PNG fast path against the general decoder: every file it takes must come out with exactly the
// pixels the general decoder gives, every damaged one refused with a reason, and every file of a
// kind it does not take handed back untouched.

#include "platform/image/png_fast_decoder.h"

#include <libdeflate.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/image/picture_codec.h"
#include "platform/image/picture_formats.h"
#include "support/png_chunks.h"

namespace habitaro::picture_formats {
namespace {

using Bytes = std::vector<std::uint8_t>;

void appendChunk(Bytes& file, std::string_view type, const Bytes& data) {
  testing::appendPngChunk(file, type, data);
}

// Deleter that hands the compressor back to libdeflate, which must free what it allocated; the
// plain delete of a bare unique_ptr would be the wrong call for it.
struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

// The buffer starts at libdeflate's worst-case size for this input, so the compress call cannot
// run out of room and return 0. The second resize then trims it to the bytes really written.
Bytes zlibOf(const Bytes& raw) {
  const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      libdeflate_alloc_compressor(6));
  Bytes out(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
  out.resize(
      libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), out.data(), out.size()));
  return out;
}

struct Chunk {
  std::string type;
  Bytes data;
};

// The tests fill this by position, so the order of the fields is part of its use: {2, 1, 8, 2, 0,
// chunks, rows} is a 2x1 picture, 8 bits, RGB, not interlaced. Moving a field would change the
// meaning of those lists, often without a compile error.
struct PngSpec {
  std::uint32_t width = 1, height = 1;
  std::uint8_t bitDepth = 8, colorType = 6, interlace = 0;
  std::vector<Chunk> beforeImage{};
  Bytes scanlines{};    // each row led by its filter byte
  int imageChunks = 1;  // the zlib stream split over this many IDAT chunks
  std::vector<Chunk> afterImage{};
};

// Nothing in the spec is checked here, so a test can ask for a header that contradicts its rows,
// such as a height of 3 over two rows, and get it written as asked.
Bytes pngOf(const PngSpec& spec) {
  Bytes file =
      testing::pngStart({spec.width, spec.height, spec.bitDepth, spec.colorType, spec.interlace});
  for (const Chunk& chunk : spec.beforeImage)
    appendChunk(file, chunk.type, chunk.data);
  const Bytes stream = zlibOf(spec.scanlines);
  // Adding 1 keeps the step above zero and the number of pieces at or below imageChunks: 10 bytes
  // in 3 chunks give a step of 4 and pieces of 4, 4 and 2. A very short stream can yield fewer
  // pieces, for example 4 bytes give 2 and 2.
  const std::size_t piece = stream.size() / spec.imageChunks + 1;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    const std::size_t end = std::min(stream.size(), at + piece);
    appendChunk(file, "IDAT", Bytes(stream.begin() + at, stream.begin() + end));
  }
  for (const Chunk& chunk : spec.afterImage)
    appendChunk(file, chunk.type, chunk.data);
  appendChunk(file, "IEND", {});
  return file;
}

// Samples per pixel, which at 8 bits is also bytes per pixel. Grey and palette pictures both fall
// through to 1, a palette pixel being a single index.
int channelsOf(std::uint8_t colorType) {
  return colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
}

// Rows of random filtered bytes (any bytes are valid filtered data), the filter types taken in turn
// so that every one meets every pixel size; samples of palette files stay below `indices`. The top
// row is unfiltered and starts with `firstPixel`, so a colour key is sure to be met.
Bytes randomScanlines(const PngSpec& spec, int indices, const Bytes& firstPixel) {
  // The seed comes only from the size and colour type, so a failing combination produces the same
  // bytes on each run.
  std::minstd_rand random(spec.width * 31 + spec.height * 7 + spec.colorType);
  const std::size_t rowBytes = static_cast<std::size_t>(spec.width) * channelsOf(spec.colorType);
  Bytes scanlines;
  for (std::uint32_t y = 0; y < spec.height; ++y) {
    // Palette rows stay unfiltered because the other filters add neighbouring bytes on decoding,
    // which could lift an index to `indices` or beyond. For the other colour types the filter
    // cycles through 0 to 4, so a picture needs at least five rows to meet them all.
    const std::uint8_t filter = spec.colorType == 3 ? 0 : static_cast<std::uint8_t>(y % 5);
    scanlines.push_back(filter);
    for (std::size_t i = 0; i < rowBytes; ++i)
      scanlines.push_back(static_cast<std::uint8_t>(random() % indices));
  }
  // Skips the filter byte of row 0. That filter is 0, so the stored bytes are the pixel values
  // themselves; the pixel must fit in the first row, and an empty one changes nothing.
  std::copy(firstPixel.begin(), firstPixel.end(), scanlines.begin() + 1);
  return scanlines;
}

// Calls the general decoder directly instead of through decodePicture, so the reference pixels do
// not depend on which path decodePicture picks.
std::optional<Texture> libraryDecode(const Bytes& file, std::string& error) {
  return decodePngWithLibrary(file, error, {}, 0);
}

TEST(PngFastPath, GivesTheGeneralDecodersPixelsForEveryColourTypeAndFilter) {
  Bytes palette, paletteAlpha;
  // The palette has 200 entries but only the first 90 get an alpha; PNG makes the remaining ones
  // opaque, so both sides of that border are tested. The cast wraps large products, as in entry
  // 86, where 258 becomes 2.
  for (int entry = 0; entry < 200; ++entry) {
    palette.insert(palette.end(),
                   {static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(255 - entry),
                    static_cast<std::uint8_t>(entry * 7)});
    if (entry < 90) paletteAlpha.push_back(static_cast<std::uint8_t>(entry * 3));
  }
  struct Kind {
    const char* name;
    std::uint8_t colorType;
    std::vector<Chunk> chunks;
    int indices = 256;
    Bytes firstPixel{};
  };
  // A tRNS key holds two bytes per sample, high byte first, even in an 8-bit file: {0, 77} is the
  // grey value 77. Each keyed kind repeats its key as firstPixel, so at least one pixel matches
  // it. For RGB the PLTE chunk is only a suggestion and must not affect the pixels.
  const std::vector<Kind> kinds = {
      {"grey", 0, {}},
      {"grey, keyed", 0, {{"tRNS", {0, 77}}}, 256, {77}},
      {"grey and alpha", 4, {}},
      {"RGB", 2, {}},
      {"RGB, keyed, with a suggested palette",
       2,
       {{"PLTE", {1, 2, 3}}, {"tRNS", {0, 10, 0, 20, 0, 30}}},
       256,
       {10, 20, 30}},
      {"RGBA", 6, {}},
      {"palette", 3, {{"PLTE", palette}}, 200},
      {"palette, partly transparent", 3, {{"PLTE", palette}, {"tRNS", paletteAlpha}}, 200},
  };
  // Covers a single pixel, a single column and a single row, where filters lack a left or upper
  // neighbour. Five of the sizes have more than five rows and so meet every filter type.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes = {
      {1, 1}, {1, 7}, {5, 1}, {3, 10}, {17, 11}, {64, 9}, {255, 6}};
  for (const Kind& kind : kinds) {
    for (const auto& [width, height] : sizes) {
      for (const int imageChunks : {1, 3}) {
        PngSpec spec{width, height, 8, kind.colorType};
        spec.beforeImage = kind.chunks;
        spec.beforeImage.push_back({"gAMA", {0, 0, 0xB1, 0x8F}});
        spec.scanlines = randomScanlines(spec, kind.indices, kind.firstPixel);
        spec.imageChunks = imageChunks;
        spec.afterImage = {{"tEXt", {'a', 0, 'b'}}};
        SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(width) + "x" +
                     std::to_string(height) + " in " + std::to_string(imageChunks) + " chunks");
        const Bytes file = pngOf(spec);
        std::string error;
        const std::optional<Texture> expected = libraryDecode(file, error);
        ASSERT_TRUE(expected) << error;
        // With three chunks the zlib stream is broken at arbitrary bytes, so this passes only if
        // the data of consecutive IDAT chunks is joined before it is inflated.
        const FastPngResult fast = decodeCommonPng(file, {});
        ASSERT_TRUE(fast.handled);
        ASSERT_TRUE(fast.picture) << fast.error;
        EXPECT_EQ(fast.picture->width, expected->width);
        EXPECT_EQ(fast.picture->height, expected->height);
        EXPECT_TRUE(fast.picture->rgba == expected->rgba);
      }
    }
  }
}

TEST(PngFastPath, KeyedPixelsComeOutTransparent) {
  // The comparison above holds only if the key is read at all: check one by hand.
  PngSpec spec{2, 1, 8, 2, 0, {{"tRNS", {0, 1, 0, 2, 0, 3}}}, {0, 1, 2, 3, 1, 2, 4}};
  const FastPngResult fast = decodeCommonPng(pngOf(spec), {});
  ASSERT_TRUE(fast.picture) << fast.error;
  // Both pixels share red and green. Only 1, 2, 3 equals the key, so it gets alpha 0 but keeps its
  // colour; 1, 2, 4 differs by one in blue and stays opaque.
  EXPECT_EQ(fast.picture->rgba, (Bytes{1, 2, 3, 0, 1, 2, 4, 255}));
}

TEST(PngFastPath, DamagedFilesAreRefusedWithAReason) {
  // Each row is one filter byte plus 3 pixels of 3 bytes, 10 bytes in all, which makes
  // scanlines[10] the filter byte of row 1.
  const PngSpec good{
      3, 2, 8, 2, 0, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
  const Bytes file = pngOf(good);
  // IHDR takes 25 bytes: 4 of length, 4 of type, 13 of data and 4 of CRC. Within the IDAT chunk
  // the length therefore starts at imageAt, the type at imageAt + 4 and the data at imageAt + 8.
  const std::size_t imageAt = 8 + 25;  // the IDAT chunk, after the signature and IHDR
  // The CRC of the chunk at `at` made right again after an edit.
  const auto fixCrc = [](Bytes& f, std::size_t at) {
    // Reads only the lowest of the four length bytes, which is right as long as the chunk holds
    // fewer than 256 bytes.
    const std::size_t length = f[at + 3];  // small chunks only
    // A PNG CRC covers the type and the data but not the length, hence the start at 4 and the
    // count of 4 + length.
    const std::uint32_t crc = testing::pngCrc32(std::span(f).subspan(at + 4, 4 + length));
    for (int i = 0; i < 4; ++i)
      f[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  };
  // Changes bytes in a copy and leaves the CRCs stale, while withSpec builds a whole new file
  // whose CRCs match its contents, so that the decoder gets as far as the fault being tested.
  const auto edited = [&](auto&& edit) {
    Bytes copy = file;
    edit(copy);
    return copy;
  };
  const auto withSpec = [&](auto&& edit) {
    PngSpec spec = good;
    edit(spec);
    return pngOf(spec);
  };
  // The three cuts fall inside IHDR, inside the IDAT data, and just before IEND, which is 12 bytes
  // long. Setting the top byte of a length to 0x80 exceeds PNG's limit of 2^31 - 1. The height of
  // 3 leaves 20 bytes of rows where 30 are needed.
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {Bytes(file.begin(), file.begin() + 20), "PNG: the file is cut short"},
      {Bytes(file.begin(), file.begin() + imageAt + 10), "PNG: the file is cut short"},
      {Bytes(file.begin(), file.end() - 12), "PNG: the file is cut short"},
      {edited([](Bytes& f) { f[8 + 12] ^= 1; }), "PNG: the header chunk fails its CRC"},
      {edited([&](Bytes& f) { f[imageAt + 10] ^= 1; }), "PNG: an image data chunk fails its CRC"},
      {edited([&](Bytes& f) { f[imageAt] = 0x80; }), "PNG: a chunk claims an invalid length"},
      {edited([](Bytes& f) { f[8 + 4] = 'X'; }),
       "PNG: the file does not start with a valid header chunk"},
      {withSpec([](PngSpec& s) { s.colorType = 1; }), "PNG: the header is invalid"},
      {withSpec([](PngSpec& s) { s.width = 0; }), "PNG: the header is invalid"},
      {withSpec([](PngSpec& s) { s.width = 9000; }),
       "picture is 9000x2, larger than 8192 pixels a side"},
      {withSpec([](PngSpec& s) { s.height = 3; }), "PNG: the image data ends before the last row"},
      {withSpec([](PngSpec& s) { s.scanlines[10] = 5; }),
       "PNG: row 1 has an unknown filter type 5"},
      {edited([&](Bytes& f) {
         // Turns the method nibble from 8, the only one zlib defines, into 7. Without the CRC
         // repair that follows, the file would be refused for its CRC and the zlib check would not
         // be reached.
         f[imageAt + 8] ^= 0x0F;  // the zlib header's method
         fixCrc(f, imageAt);
       }),
       "PNG: the image data is not a valid zlib stream"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [damaged, reason] = cases[i];
    const FastPngResult fast = decodeCommonPng(damaged, {});
    EXPECT_TRUE(fast.handled) << "case " << i;
    EXPECT_FALSE(fast.picture) << "case " << i;
    EXPECT_EQ(fast.error, reason) << "case " << i;
    std::string error;
    // decodePicture must give the very same reason, so a refusal by the fast path has to reach its
    // caller unchanged.
    EXPECT_FALSE(decodePicture(damaged, &error)) << "case " << i;
    EXPECT_EQ(error, reason) << "case " << i;
  }
}

TEST(PngFastPath, OtherKindsAreHandedBackAndStillDecode) {
  const Bytes palette = {10, 20, 30, 40, 50, 60};
  // Most entries are one step away from a file the fast path takes. The palette has two entries,
  // so index 2 is past its end; the key {1, 0} is 256, beyond any 8-bit sample; the 4-bit row
  // packs indices 1 and 0 into the byte 0x10.
  const std::vector<std::pair<const char*, PngSpec>> cases = {
      {"16 bits", {1, 1, 16, 0, 0, {}, {0, 1, 2}}},
      {"4 bits", {2, 1, 4, 3, 0, {{"PLTE", palette}}, {0, 0x10}}},
      {"interlaced", {1, 1, 8, 0, 1, {}, {0, 9}}},
      {"index past the palette", {2, 1, 8, 3, 0, {{"PLTE", palette}}, {0, 1, 2}}},
      {"palette missing", {1, 1, 8, 3, 0, {}, {0, 0}}},
      {"grey with a palette", {1, 1, 8, 0, 0, {{"PLTE", palette}}, {0, 0}}},
      {"transparency before the palette",
       {1, 1, 8, 3, 0, {{"tRNS", {0}}, {"PLTE", palette}}, {0, 0}}},
      {"key too wide for 8 bits", {1, 1, 8, 0, 0, {{"tRNS", {1, 0}}}, {0, 0}}},
      {"unknown critical chunk", {1, 1, 8, 0, 0, {{"ABCD", {}}}, {0, 0}}},
      {"rows past the header's height", {1, 1, 8, 0, 0, {}, {0, 1, 0, 2}}},
      {"empty transparency", {1, 1, 8, 3, 0, {{"PLTE", palette}, {"tRNS", {}}}, {0, 0}}},
      {"chunk after the image data", {1, 1, 8, 0, 0, {}, {0, 0}, 1, {{"PLTE", palette}}}},
  };
  for (const auto& [name, spec] : cases) {
    SCOPED_TRACE(name);
    const Bytes file = pngOf(spec);
    const FastPngResult fast = decodeCommonPng(file, {});
    EXPECT_FALSE(fast.handled);
    EXPECT_FALSE(fast.picture);
    std::string viaFront, viaLibrary;
    const std::optional<Texture> front = decodePicture(file, &viaFront);
    const std::optional<Texture> library = libraryDecode(file, viaLibrary);
    // The general decoder may refuse some of these files too. What counts is that both routes
    // agree, on the pixels or on the error text.
    ASSERT_EQ(front.has_value(), library.has_value());
    if (front) {
      EXPECT_EQ(front->rgba, library->rgba);
    }
    EXPECT_EQ(viaFront, viaLibrary);
  }
  // And a transparency chunk failing its CRC, which the general decoder discards.
  Bytes file = pngOf({1, 1, 8, 0, 0, {{"tRNS", {0, 5}}}, {0, 5}});
  // tRNS follows IHDR directly, so this is its first data byte, after 8 bytes of signature, 25 of
  // IHDR and 8 of length and type. The stored CRC no longer matches.
  file[8 + 25 + 8] ^= 1;
  EXPECT_FALSE(decodeCommonPng(file, {}).handled);
}

}  // namespace
}  // namespace habitaro::picture_formats
