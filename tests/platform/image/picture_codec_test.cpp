/*
 * Checks that PNG and JPEG pictures survive decoding and encoding as RGBA textures whose row 0 is
 * the bottom row. Inputs come from three sources: the encoders under test, PNG files assembled
 * chunk by chunk, and JPEG files made directly by TurboJPEG, so that an error shared by our
 * encoder and decoder cannot cancel itself out. Small helpers paint textures, read single pixels
 * and compare colours, while `errorOf` turns a decode into a string so that refusals and successes
 * fit in the same tables. The tests go from round trips and row order through colour formats,
 * shrinking and size limits to damaged files and incomplete textures.
 */
#include "platform/image/picture_codec.h"

#include <spng.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/png_chunks.h"

namespace habitaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Channels are ints, so differences can go negative in `isNear` and values print as numbers rather
// than characters.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

// GoogleTest uses this to print both pixels when a comparison fails; without it the message would
// show raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgba& pixel) {
  return out << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ", " << pixel.a << ")";
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kBrown{128, 64, 0, 255};

// Row 0 is the bottom row, as the texture stores it.
Rgba pixelAt(const Texture& picture, int x, int row) {
  // Widening `row` first makes the whole product std::size_t. In an 8 pixel wide picture, x 3 of
  // row 2 is pixel 2 * 8 + 3 = 19, which starts at byte 76. Neither coordinate is checked, so
  // callers must stay inside the picture.
  const std::size_t at = (static_cast<std::size_t>(row) * picture.width + x) * 4;
  return {picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2], picture.rgba[at + 3]};
}

// The tolerance covers colour alone; alpha must match exactly, because a JPEG pixel has to come
// out as 255 and not merely close to it.
bool isNear(const Rgba& actual, const Rgba& expected, int tolerance) {
  return std::abs(actual.r - expected.r) <= tolerance &&
         std::abs(actual.g - expected.g) <= tolerance &&
         std::abs(actual.b - expected.b) <= tolerance && actual.a == expected.a;
}

// Calls `pixelOf(x, row)` once per pixel, left to right from the bottom row up. A callback that
// draws random numbers depends on that order. Channels must already lie in 0 to 255, since the
// casts to a byte would wrap anything else.
template <typename PixelOf>
Texture makeTexture(int width, int height, PixelOf pixelOf) {
  Texture picture{width, height, Bytes(static_cast<std::size_t>(width) * height * 4), ""};
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      const Rgba pixel = pixelOf(x, row);
      const std::size_t at = (static_cast<std::size_t>(row) * width + x) * 4;
      picture.rgba[at] = static_cast<std::uint8_t>(pixel.r);
      picture.rgba[at + 1] = static_cast<std::uint8_t>(pixel.g);
      picture.rgba[at + 2] = static_cast<std::uint8_t>(pixel.b);
      picture.rgba[at + 3] = static_cast<std::uint8_t>(pixel.a);
    }
  }
  return picture;
}

// Smooth gradients with a little noise and every kind of alpha, like a photo with a cut-out.
Texture detailedPicture(int width, int height) {
  // The fixed seed gives the same picture on every run with a given standard library, which the
  // measured error bound of the JPEG round trip relies on.
  std::minstd_rand random(12345);
  std::uniform_int_distribution<int> noise(-6, 6);
  return makeTexture(width, height, [&](int x, int row) {
    const auto channel = [&](int value) { return std::clamp(value + noise(random), 0, 255); };
    // Braced initialisers are evaluated left to right, so red, green and blue draw their noise in
    // a fixed order. Alpha gets no noise: it is 0 at the bottom left corner, rises by 7 per column
    // and 3 per row, and wraps at 256.
    return Rgba{channel(x * 255 / width), channel(row * 255 / height),
                channel(128 + (x - row) * 64 / width), (x * 7 + row * 3) % 256};
  });
}

// Bottom half blue, top half red.
Texture blueUnderRed(int width, int height) {
  return makeTexture(width, height, [&](int, int row) { return row < height / 2 ? kBlue : kRed; });
}

// ---- PNG files written byte by byte, so the decoder meets files it did not produce itself.

using testing::appendBigEndian32;
using testing::PngHeader;

void appendChunk(Bytes& file, std::string_view type, const Bytes& data) {
  testing::appendPngChunk(file, type, data);
}

// A zlib stream of one uncompressed block (fine below 64 KiB).
Bytes zlibStored(const Bytes& raw) {
  // The two bytes 0x78 0x01 are the zlib header; the following 0x01 marks a stored block that is
  // also the last one.
  Bytes out = {0x78, 0x01, 0x01};
  // A stored block gives its length and then the complement of that length, both low byte first: 4
  // bytes of data are announced as 04 00 FB FF. The cast keeps 16 bits, hence the size limit
  // above.
  const auto length = static_cast<std::uint16_t>(raw.size());
  const auto inverse = static_cast<std::uint16_t>(~length);
  out.insert(out.end(),
             {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
              static_cast<std::uint8_t>(inverse), static_cast<std::uint8_t>(inverse >> 8)});
  out.insert(out.end(), raw.begin(), raw.end());
  // The Adler-32 checksum of the uncompressed bytes, with both sums taken modulo 65521. For {0, 1,
  // 2, 3}, `low` goes 1, 2, 4, 7 and `high` goes 1, 3, 7, 14, giving 0x000E0007. Unlike the block
  // length it is stored high byte first.
  std::uint32_t low = 1, high = 0;
  for (const std::uint8_t byte : raw) {
    low = (low + byte) % 65521;
    high = (high + low) % 65521;
  }
  appendBigEndian32(out, high << 16 | low);
  return out;
}

// A chunk as the tests state it; its length and CRC are added when it is written to the file.
struct PngChunk {
  std::string type;
  Bytes data;
};

// `scanlines`: each row (or, interlaced, each pass's row) led by its filter byte.
Bytes handMadePng(const PngHeader& header, const Bytes& scanlines,
                  const std::vector<PngChunk>& beforeImage = {}) {
  // Chunks from `beforeImage` keep their given order. PNG requires PLTE to come before tRNS and
  // both before IDAT, so a palette case has to list them that way.
  Bytes file = testing::pngStart(header);
  for (const PngChunk& chunk : beforeImage)
    appendChunk(file, chunk.type, chunk.data);
  appendChunk(file, "IDAT", zlibStored(scanlines));
  appendChunk(file, "IEND", {});
  return file;
}

// ---- JPEG files straight from the library, rows top to bottom as in the file.

struct TurboJpegDestroy {
  // A TurboJPEG handle is a plain `void*`, so the unique_ptr needs this deleter. It also frees the
  // handle when an ASSERT leaves the test early.
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboJpegHandle = std::unique_ptr<void, TurboJpegDestroy>;

Bytes libraryJpeg(const Bytes& pixels, int width, int height, int pixelFormat, int subsampling,
                  int flags = 0) {
  // Encodes at quality 100 with a pitch of 0, meaning rows are packed without padding. TurboJPEG
  // allocates `output` itself, so the bytes are copied out and the buffer goes back through
  // `tjFree`. A failed call gives an empty file, which callers should check for.
  const TurboJpegHandle encoder(tjInitCompress());
  unsigned char* output = nullptr;
  unsigned long size = 0;
  const int result = tjCompress2(encoder.get(), pixels.data(), width, 0, height, pixelFormat,
                                 &output, &size, subsampling, 100, flags);
  Bytes file = result == 0 ? Bytes(output, output + size) : Bytes();
  tjFree(output);
  return file;
}

// Four flat 16x16 quadrants in file order: top left, top right, bottom left, bottom right; each
// given as its channel values in `pixelFormat`.
Bytes quadrantPixels(const std::array<Bytes, 4>& quadrants) {
  Bytes pixels;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Integer division picks the quadrant: x 20, y 5 gives 0 * 2 + 1 = 1, the top right, and x
      // 3, y 20 gives 1 * 2 + 0 = 2, the bottom left. The edges at 16 fall on block borders even
      // with halved colour, whose blocks cover 16x16 pixels.
      const Bytes& value = quadrants[(y / 16) * 2 + x / 16];
      pixels.insert(pixels.end(), value.begin(), value.end());
    }
  }
  return pixels;
}

// The same file claiming another size in its frame header (SOF0 to SOF2).
Bytes withJpegSize(Bytes file, int width, int height) {
  // Starts after the two-byte start marker and patches the first match. From the marker's 0xFF,
  // two bytes of length and one of precision follow the marker, so height sits at offsets 5 and 6
  // and width at 7 and 8, high byte first: 9000 becomes 0x23 0x28. The loop bound keeps these
  // offsets inside the file.
  for (std::size_t i = 2; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] >= 0xC0 && file[i + 1] <= 0xC2) {
      file[i + 5] = static_cast<std::uint8_t>(height >> 8);
      file[i + 6] = static_cast<std::uint8_t>(height);
      file[i + 7] = static_cast<std::uint8_t>(width >> 8);
      file[i + 8] = static_cast<std::uint8_t>(width);
      return file;
    }
  }
  ADD_FAILURE() << "no frame header";
  return file;
}

// Gives "<decoded>" on success and the decoder's message otherwise, so that one string comparison
// covers both outcomes. A refusal without a message would show up as an empty string.
std::string errorOf(const Bytes& file, PictureLimits limits = {}) {
  std::string error;
  const std::optional<Texture> picture = decodePicture(file, &error, limits);
  return picture ? "<decoded>" : error;
}

// ---- Round trips

TEST(PictureCodecPng, RoundTripKeepsEveryPixelAndItsAlpha) {
  // The bottom left pixel has alpha 0 yet carries colour, so exact equality also proves that
  // colour under full transparency is kept.
  const Texture original = detailedPicture(37, 19);
  const std::optional<Texture> decoded = decodePicture(encodePng(original));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 37);
  EXPECT_EQ(decoded->height, 19);
  EXPECT_TRUE(decoded->rgba == original.rgba);
}

// The original has varied alpha, which JPEG cannot store. Comparing against its unchanged colours
// shows that the encoder drops alpha without blending or darkening the pixel.
TEST(PictureCodecJpeg, RoundTripAtFullQualityIsCloseAndOpaque) {
  const Texture original = detailedPicture(64, 48);
  std::string error;
  const std::optional<Texture> decoded = decodePicture(encodeJpeg(original, 100), &error);
  ASSERT_TRUE(decoded) << error;
  ASSERT_EQ(decoded->width, 64);
  ASSERT_EQ(decoded->height, 48);
  // The largest difference of any channel over the whole picture; one bound on it replaces
  // thousands of separate checks.
  int worst = 0;
  for (int row = 0; row < 48; ++row) {
    for (int x = 0; x < 64; ++x) {
      const Rgba expected = pixelAt(original, x, row);
      const Rgba actual = pixelAt(*decoded, x, row);
      ASSERT_EQ(actual.a, 255) << "at " << x << ", " << row;
      worst = std::max({worst, std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
                        std::abs(actual.b - expected.b)});
    }
  }
  // Measured 4 here; 4:2:0 colour would reach 12 and quality 90 would reach 15.
  EXPECT_LE(worst, 6);
}

// ---- Orientation: the file's top row is the texture's last.

TEST(PictureCodecOrientation, DecodersPutTheFilesTopRowLast) {
  // Red fills the file's top 8 rows and blue the lower 8. The edge lies between two 8x8 JPEG
  // blocks, so no block mixes the colours and a small tolerance is enough.
  constexpr std::uint8_t kFull = 255, kNone = 0;
  Bytes redOverBlue;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x)
      redOverBlue.insert(redOverBlue.end(), {y < 8 ? kFull : kNone, kNone, y < 8 ? kNone : kFull});
  }
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"PNG", handMadePng({1, 2, 8, 2}, {0, 255, 0, 0, 0, 0, 0, 255})},
      {"JPEG", libraryJpeg(redOverBlue, 8, 16, TJPF_RGB, TJSAMP_444)},
  };
  for (const auto& [format, file] : files) {
    SCOPED_TRACE(format);
    const std::optional<Texture> picture = decodePicture(file);
    ASSERT_TRUE(picture);
    // The file's bottom row is blue and must be texture row 0. The PNG has just two rows of one
    // pixel, so this and the next line cover it entirely.
    EXPECT_PRED3(isNear, pixelAt(*picture, 0, 0), kBlue, 3);
    EXPECT_PRED3(isNear, pixelAt(*picture, 0, picture->height - 1), kRed, 3);
  }
}

// Reads our encoders' files with the libraries directly, without asking for bottom-up rows, so the
// first four bytes of `topDown` are the top left pixel as the file stores it. Going through
// `decodePicture` would hide a flip made on both sides.
TEST(PictureCodecOrientation, EncodersWriteTheTexturesLastRowFirst) {
  const Texture picture = blueUnderRed(8, 16);
  Bytes topDown(8 * 16 * 4);

  const Bytes jpeg = encodeJpeg(picture, 100);
  const TurboJpegHandle decoder(tjInitDecompress());
  ASSERT_EQ(tjDecompress2(decoder.get(), jpeg.data(), jpeg.size(), topDown.data(), 8, 0, 16,
                          TJPF_RGBA, 0),
            0);
  EXPECT_PRED3(isNear, (Rgba{topDown[0], topDown[1], topDown[2], topDown[3]}), kRed, 3);

  const Bytes png = encodePng(picture);
  // The context reads from the `png` buffer while decoding, so `png` has to outlive it; being
  // declared first, it is destroyed later.
  const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> pngDecoder(spng_ctx_new(0),
                                                                       &spng_ctx_free);
  spng_set_png_buffer(pngDecoder.get(), png.data(), png.size());
  ASSERT_EQ(spng_decode_image(pngDecoder.get(), topDown.data(), topDown.size(), SPNG_FMT_RGBA8, 0),
            0);
  EXPECT_EQ((Rgba{topDown[0], topDown[1], topDown[2], topDown[3]}), kRed);
}

// ---- PNG colour types, bit depths, transparency and interlacing

struct PngCase {
  std::string name;
  PngHeader header;
  std::vector<PngChunk> beforeImage;
  Bytes scanlines;
  std::vector<std::vector<Rgba>> rowsTopDown;
};

// Entries 0, 1 and 2 are red, green and blue.
const Bytes kThreeColourPalette = {255, 0, 0, 0, 255, 0, 0, 0, 255};

// Below 8 bits, pixels are packed from the high bits down and the rest of the byte is padding:
// 0b00'01'10'00 holds indices 0, 1, 2. Palette entries beyond the end of tRNS are opaque, so blue
// stays solid in the first case. Samples of 16 bits keep their high byte, 0x1234 becoming 0x12,
// and a keyed colour such as 0xABCD gets alpha 0.
TEST(PictureCodecPng, EveryColourTypeComesOutAsRgba) {
  const Rgba halfGreen{0, 255, 0, 128};
  const auto grey = [](int value, int alpha = 255) { return Rgba{value, value, value, alpha}; };
  const std::vector<PngCase> cases = {
      {"palette, 8 bits, partly transparent",
       {2, 2, 8, 3},
       {{"PLTE", kThreeColourPalette}, {"tRNS", {255, 128}}},
       {0, 0, 1, 0, 2, 1},
       {{kRed, halfGreen}, {kBlue, halfGreen}}},
      {"palette, 2 bits",
       {3, 2, 2, 3},
       {{"PLTE", kThreeColourPalette}},
       {0, 0b00'01'10'00, 0, 0b10'01'00'00},
       {{kRed, kGreen, kBlue}, {kBlue, kGreen, kRed}}},
      {"grey, 1 bit", {3, 1, 1, 0}, {}, {0, 0b101'00000}, {{grey(255), grey(0), grey(255)}}},
      {"grey, 8 bits", {3, 1, 8, 0}, {}, {0, 0, 17, 200}, {{grey(0), grey(17), grey(200)}}},
      {"grey, 16 bits, keyed transparency",
       {2, 1, 16, 0},
       {{"tRNS", {0xAB, 0xCD}}},
       {0, 0x12, 0x34, 0xAB, 0xCD},
       {{grey(0x12), grey(0xAB, 0)}}},
      {"grey and alpha", {2, 1, 8, 4}, {}, {0, 10, 255, 20, 0}, {{grey(10), grey(20, 0)}}},
      {"RGB, keyed transparency",
       {2, 1, 8, 2},
       {{"tRNS", {0, 4, 0, 5, 0, 6}}},
       {0, 1, 2, 3, 4, 5, 6},
       {{{1, 2, 3, 255}, {4, 5, 6, 0}}}},
      {"RGBA, 16 bits",
       {1, 1, 16, 6},
       {},
       {0, 0xFF, 0x00, 0x80, 0x00, 0x01, 0x00, 0x7F, 0x00},
       {{{255, 128, 1, 127}}}},
      // Adam7 passes of a 3x3 picture (passes 2 and 3 are empty at this size).
      {"grey, interlaced",
       {3, 3, 8, 0, 1},
       {},
       {0, 10, 0, 30, 0, 70, 90, 0, 20, 0, 80, 0, 40, 50, 60},
       {{grey(10), grey(20), grey(30)},
        {grey(40), grey(50), grey(60)},
        {grey(70), grey(80), grey(90)}}},
  };
  for (const PngCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::string error;
    const std::optional<Texture> picture =
        decodePicture(handMadePng(test.header, test.scanlines, test.beforeImage), &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->width, static_cast<int>(test.rowsTopDown[0].size()));
    ASSERT_EQ(picture->height, static_cast<int>(test.rowsTopDown.size()));
    for (int y = 0; y < picture->height; ++y) {
      for (int x = 0; x < picture->width; ++x) {
        // Turns the texture's row order round: y 0 of the expected rows is compared with texture
        // row height - 1.
        EXPECT_EQ(pixelAt(*picture, x, picture->height - 1 - y), test.rowsTopDown[y][x])
            << "at " << x << ", " << y << " from the top";
      }
    }
  }
}

// ---- Pictures decoded to a largest side

// The Adam7 scanlines of 8-bit grey rows (top down), each pass's rows led by filter byte 0.
Bytes adam7GreyScanlines(const std::vector<Bytes>& rows) {
  // First column and row of each pass and the steps between them. The second pass, index 1, starts
  // at column 4 of row 0 and steps by 8 both ways; in a 70x45 picture it takes 9 columns from each
  // of 6 rows. Together the passes visit each pixel once.
  constexpr int kFirstX[7] = {0, 4, 0, 2, 0, 1, 0}, kStepX[7] = {8, 8, 4, 4, 2, 2, 1};
  constexpr int kFirstY[7] = {0, 0, 4, 0, 2, 0, 1}, kStepY[7] = {8, 8, 8, 4, 4, 2, 2};
  // Needs at least one row, and rows of equal length, since the first row's length stands for the
  // width.
  const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
  Bytes scanlines;
  for (int pass = 0; pass < 7; ++pass) {
    if (kFirstX[pass] >= width) continue;  // a pass without columns has no rows either
    for (int y = kFirstY[pass]; y < height; y += kStepY[pass]) {
      scanlines.push_back(0);
      for (int x = kFirstX[pass]; x < width; x += kStepX[pass])
        scanlines.push_back(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
    }
  }
  return scanlines;
}

// Quadrants red, green (top), blue and see-through white (bottom), in texture rows.
Texture fourQuadrants(int width, int height) {
  return makeTexture(width, height, [&](int x, int row) {
    const bool right = x >= width / 2, top = row >= height / 2;
    if (top) return right ? kGreen : kRed;
    return right ? Rgba{255, 255, 255, 0} : kBlue;
  });
}

// A largest side of 100 turns 400x240 into 100x60, and 90 gives 90x54. For the PNG every output
// pixel averages a 4x4 box lying within one quadrant, so its colours must be exact; the JPEG cases
// allow for coding loss.
TEST(PictureCodecShrink, LargePicturesComeOutFittedToTheLargestSideWithTheirContent) {
  struct Case {
    const char* name;
    Bytes file;
    int largestSide, width, height, tolerance;
  };
  const Texture quadrants = fourQuadrants(400, 240);
  const std::vector<Case> cases = {
      {"PNG", encodePng(quadrants), 100, 100, 60, 0},
      {"PNG that fits", encodePng(quadrants), 400, 400, 240, 0},
      // TurboJPEG decodes both at 1/4 (100x60); the second is then averaged down to 90x54.
      {"JPEG at a library scale", encodeJpeg(quadrants, 100), 100, 100, 60, 3},
      {"JPEG between scales", encodeJpeg(quadrants, 100), 90, 90, 54, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::optional<Texture> picture = decodePicture(c.file, &error, {}, c.largestSide);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->width, c.width);
    ASSERT_EQ(picture->height, c.height);
    ASSERT_EQ(picture->rgba.size(), std::size_t(c.width) * c.height * 4);
    // A JPEG begins with 0xFF and a PNG with 0x89. JPEG has no alpha, so the see-through quadrant
    // comes out opaque there.
    const bool opaque = c.file[0] == 0xFF;  // JPEG
    // The centres of the quadrants, for instance columns 25 and 75 and rows 15 and 45 at 100x60,
    // well away from edges where neighbouring colours may mix.
    const int left = c.width / 4, right = 3 * c.width / 4, bottom = c.height / 4,
              top = 3 * c.height / 4;
    EXPECT_TRUE(isNear(pixelAt(*picture, left, top), kRed, c.tolerance));
    EXPECT_TRUE(isNear(pixelAt(*picture, right, top), kGreen, c.tolerance));
    EXPECT_TRUE(isNear(pixelAt(*picture, left, bottom), kBlue, c.tolerance));
    // Compares alpha alone, as the colour of a fully transparent pixel cannot be seen.
    EXPECT_EQ(pixelAt(*picture, right, bottom).a, opaque ? 255 : 0);
  }
}

// Each output pixel is the alpha-weighted average of its box: stripes average to grey, and a
// see-through neighbour lends no colour.
TEST(PictureCodecShrink, AveragesBoxesWeightedByAlpha) {
  // Going from 64 to 16 makes each box 4x4 with 8 pixels of each stripe. Black and white average
  // to 127.5, so either rounding is accepted.
  const Texture stripes = makeTexture(64, 64, [](int x, int) {
    return x % 2 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
  });
  const Texture redBesideClear = makeTexture(64, 64, [](int x, int) {
    return x % 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 0};
  });
  const std::optional<Texture> grey = decodePicture(encodePng(stripes), nullptr, {}, 16);
  const std::optional<Texture> halfRed = decodePicture(encodePng(redBesideClear), nullptr, {}, 16);
  ASSERT_TRUE(grey && halfRed);
  EXPECT_TRUE(isNear(pixelAt(*grey, 5, 5), {128, 128, 128, 255}, 1)) << pixelAt(*grey, 5, 5);
  // Half of the box is opaque, so alpha is 127.5 and must round up to 128. Weighted by alpha, the
  // clear green counts for nothing and red stays 255; a plain average would give a murky half red,
  // half green.
  EXPECT_EQ(pixelAt(*halfRed, 5, 5), (Rgba{255, 0, 0, 128}));
}

// An interlaced file visits its rows in seven passes; shrunk, it is the same picture as the file
// without interlacing.
TEST(PictureCodecShrink, InterlacedPngsShrinkToTheSamePixels) {
  // 70 and 45 do not divide evenly by the shrink factor of 3.5, so the boxes are uneven and passes
  // that visit rows out of order have to add to the right ones.
  std::vector<Bytes> rows(45, Bytes(70));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      rows[y][x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
  }
  Bytes plainScanlines;
  for (const Bytes& row : rows) {
    plainScanlines.push_back(0);
    plainScanlines.insert(plainScanlines.end(), row.begin(), row.end());
  }
  std::string error;
  const std::optional<Texture> interlaced =
      decodePicture(handMadePng({70, 45, 8, 0, 1}, adam7GreyScanlines(rows)), &error, {}, 20);
  ASSERT_TRUE(interlaced) << error;
  const std::optional<Texture> plain =
      decodePicture(handMadePng({70, 45, 8, 0, 0}, plainScanlines), &error, {}, 20);
  ASSERT_TRUE(plain) << error;
  EXPECT_EQ(interlaced->width, 20);
  // 45 * 20 / 70 is 12.86, so the shorter side is rounded to the nearest pixel rather than cut to
  // 12.
  EXPECT_EQ(interlaced->height, 13);
  EXPECT_TRUE(interlaced->rgba == plain->rgba);
}

// ---- JPEG colour spaces and codings

struct JpegCase {
  std::string name;
  int pixelFormat;
  int subsampling;
  int flags;
  std::array<Bytes, 4> quadrants;
  std::array<Rgba, 4> expected;
};

TEST(PictureCodecJpeg, GreyCmykProgressiveAndSubsampledFilesDecode) {
  const std::array<Bytes, 4> rgb = {Bytes{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 64, 0}};
  const std::array<Rgba, 4> rgbExpected = {kRed, kGreen, kBlue, kBrown};
  // In the CMYK case each colour is its inverted ink scaled by inverted black: the last quadrant
  // gives red 255 * 128 / 255 = 128, green 128 * 128 / 255 = 64 and blue 0, which is `kBrown`.
  const std::vector<JpegCase> cases = {
      {"4:4:4", TJPF_RGB, TJSAMP_444, 0, rgb, rgbExpected},
      {"4:2:0", TJPF_RGB, TJSAMP_420, 0, rgb, rgbExpected},
      {"progressive", TJPF_RGB, TJSAMP_420, TJFLAG_PROGRESSIVE, rgb, rgbExpected},
      {"grey",
       TJPF_GRAY,
       TJSAMP_GRAY,
       0,
       {Bytes{0}, {85}, {170}, {255}},
       {Rgba{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}},
      // Inks stored inverted (255 = none); the last quadrant is half black.
      {"CMYK",
       TJPF_CMYK,
       TJSAMP_444,
       0,
       {Bytes{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 128, 0, 128}},
       rgbExpected},
  };
  for (const JpegCase& test : cases) {
    SCOPED_TRACE(test.name);
    const Bytes file = libraryJpeg(quadrantPixels(test.quadrants), 32, 32, test.pixelFormat,
                                   test.subsampling, test.flags);
    ASSERT_FALSE(file.empty());
    std::string error;
    const std::optional<Texture> picture = decodePicture(file, &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->width, 32);
    ASSERT_EQ(picture->height, 32);
    for (int row = 0; row < 32; ++row) {
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(pixelAt(*picture, x, row).a, 255) << "at " << x << ", " << row;
    }
    // Quadrant centres, away from the edges that subsampling blurs; rows count from the bottom.
    EXPECT_PRED3(isNear, pixelAt(*picture, 8, 24), test.expected[0], 3);
    EXPECT_PRED3(isNear, pixelAt(*picture, 24, 24), test.expected[1], 3);
    EXPECT_PRED3(isNear, pixelAt(*picture, 8, 8), test.expected[2], 3);
    EXPECT_PRED3(isNear, pixelAt(*picture, 24, 8), test.expected[3], 3);
  }
}

// ---- Size limits

TEST(PictureCodecLimits, OversizedHeadersAreRefusedBeforeAnyPixelIsDecoded) {
  // The files hold (at most) a few pixels: a refusal naming the size shows the header decided.
  const Bytes smallJpeg = encodeJpeg(detailedPicture(16, 16), 100);
  const Bytes onePixelRow = {0, 1, 2, 3};
  // The 8000x8001 cases pass the side limit and exceed 64000000 pixels by 8000, so they reach the
  // second rule. The 10000x10000 case breaks both and shows that the side is checked first.
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {handMadePng({9000, 10, 8, 2}, onePixelRow),
       "picture is 9000x10, larger than 8192 pixels a side"},
      {handMadePng({10, 9000, 8, 2}, onePixelRow),
       "picture is 10x9000, larger than 8192 pixels a side"},
      {handMadePng({8000, 8001, 8, 2}, onePixelRow),
       "picture is 8000x8001, more than 64000000 pixels"},
      {withJpegSize(smallJpeg, 9000, 10), "picture is 9000x10, larger than 8192 pixels a side"},
      {withJpegSize(smallJpeg, 10000, 10000),
       "picture is 10000x10000, larger than 8192 pixels a side"},
      {withJpegSize(smallJpeg, 8000, 8001), "picture is 8000x8001, more than 64000000 pixels"},
  };
  for (const auto& [file, refusal] : cases)
    EXPECT_EQ(errorOf(file), refusal);
}

// Both limits are inclusive: 64 pixels a side and 8x8 = 64 pixels in total still decode. The 65
// pixel cases allow 1000 pixels, so that the side limit alone can refuse them, while 8x9 = 72 has
// short sides and fails on the total.
TEST(PictureCodecLimits, PicturesAtTheLimitsDecode) {
  struct Case {
    int width, height;
    PictureLimits limits;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {64, 1, {64, 64}, "<decoded>"},
      {65, 1, {64, 1000}, "picture is 65x1, larger than 64 pixels a side"},
      {1, 65, {64, 1000}, "picture is 1x65, larger than 64 pixels a side"},
      {8, 8, {64, 64}, "<decoded>"},
      {8, 9, {64, 64}, "picture is 8x9, more than 64 pixels"},
  };
  for (const Case& test : cases) {
    const Texture picture = detailedPicture(test.width, test.height);
    EXPECT_EQ(errorOf(encodePng(picture), test.limits), test.outcome) << "PNG";
    EXPECT_EQ(errorOf(encodeJpeg(picture, 90), test.limits), test.outcome) << "JPEG";
  }
}

TEST(PictureCodecLimits, TextChunksBeyondTheDecodersCacheAreRefused) {
  const Bytes scanline = {0, 1, 2, 3};
  PngChunk text{"tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0}};
  // Resizing keeps the keyword and its closing zero and fills up to 3 MiB with text. One such
  // chunk is accepted and three, 9 MiB together, are not, so the limit is on the sum.
  text.data.resize(3 * 1024 * 1024, 'x');
  EXPECT_EQ(errorOf(handMadePng({1, 1, 8, 2}, scanline, {text})), "<decoded>");
  EXPECT_EQ(errorOf(handMadePng({1, 1, 8, 2}, scanline, {text, text, text})),
            "PNG: reached chunk/cache limits");
}

// ---- Damaged and foreign input

TEST(PictureCodecDamage, ForeignAndDamagedBytesAreRefusedWithAReason) {
  Bytes damagedPng = handMadePng({2, 1, 8, 2}, {0, 1, 2, 3, 4, 5, 6});
  // Counting back from the end, 12 bytes are the empty IEND chunk and 4 are the CRC of IDAT, so
  // this flips a bit in the checksum closing the zlib stream. The pixel bytes themselves stay as
  // they were.
  damagedPng[damagedPng.size() - 12 - 6] ^= 0x40;  // inside the pixel chunk, before its CRC
  Bytes cutJpeg = encodeJpeg(detailedPicture(32, 32), 100);
  cutJpeg.resize(cutJpeg.size() / 2);
  cutJpeg.insert(cutJpeg.end(), {0xFF, 0xD9});  // ends properly, but half the pixels are missing

  const std::string notAPicture = "not a PNG or JPEG picture";
  // The first four bytes of the PNG signature are not enough to count as a PNG, while the full
  // eight are, and three bytes suffice for a JPEG. From there on the refusal has to name the
  // format.
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {{}, notAPicture},
      {{'h', 'e', 'l', 'l', 'o'}, notAPicture},
      {{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, notAPicture},
      {{0x89, 'P', 'N', 'G'}, notAPicture},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, "PNG: "},
      {{0xFF, 0xD8, 0xFF}, "JPEG: "},
      {{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}, "JPEG: "},
      {damagedPng, "PNG: "},
      {cutJpeg, "JPEG: "},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [file, reason] = cases[i];
    const std::string error = errorOf(file);
    if (reason == notAPicture) {
      EXPECT_EQ(error, reason) << "case " << i;
    } else {
      // The library's own message follows the format's name.
      EXPECT_TRUE(error.starts_with(reason) && error.size() > reason.size())
          << "case " << i << ": " << error;
    }
  }
}

// Tries each length from 0 up to one byte short of `wholeFrom`. For the JPEG that includes a file
// lacking just the last byte of its end marker.
TEST(PictureCodecDamage, EveryCutFileIsRefused) {
  const Texture picture = detailedPicture(24, 20);
  const Bytes png = encodePng(picture);
  const Bytes jpeg = encodeJpeg(picture, 100);
  // The decoder stops at the end chunk's name and never reads the CRC after it (4 bytes): a PNG
  // missing only those holds every byte that matters.
  const std::vector<std::pair<Bytes, std::size_t>> files = {{png, png.size() - 4},
                                                            {jpeg, jpeg.size()}};
  for (const auto& [file, wholeFrom] : files) {
    for (std::size_t length = 0; length < wholeFrom; ++length) {
      const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
      // A fresh string for each cut, so a message left from the previous length cannot pass for
      // this one's.
      std::string error;
      ASSERT_FALSE(decodePicture(cut, &error)) << length << " of " << file.size() << " bytes";
      ASSERT_FALSE(error.empty());
    }
  }
}

// ---- Encoders and textures that are not whole pictures

TEST(PictureCodecEncode, IncompleteTexturesGiveNoFile) {
  // A 2x2 texture needs exactly 16 bytes. The negative sides multiply to that same 16, and a width
  // of 0 matches an empty buffer, so comparing the byte count alone would let both through; the
  // sides must be checked as well.
  const std::vector<Texture> cases = {
      Texture{},
      Texture{0, 4, {}, "no width"},
      Texture{2, 2, Bytes(15), "one byte short"},
      Texture{2, 2, Bytes(17), "one byte over"},
      Texture{-2, -2, Bytes(16), "negative sides"},
  };
  for (const Texture& texture : cases) {
    EXPECT_TRUE(encodePng(texture).empty()) << texture.name;
    EXPECT_TRUE(encodeJpeg(texture, 100).empty()) << texture.name;
  }
}

}  // namespace
}  // namespace habitaro
