/*
 * Chooses the PNG or JPEG decoder by a file's leading bytes and passes the limits on to it, and
 * holds the size check the decoders can apply to a header's claimed size before they allocate
 * pixels.
 */
#include "platform/image/picture_codec.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/image/picture_formats.h"

namespace habitaro {
namespace picture_formats {

// A size equal to a limit passes: under the defaults 8192x7812 (63,995,904 pixels) fits and
// 8192x7813 (64,004,096) is refused.
std::optional<std::string> sizeRefusal(std::int64_t width, std::int64_t height,
                                       const PictureLimits& limits) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width <= 0 || height <= 0) return "picture is " + size + ", which has no pixels";
  if (width > limits.maxSide || height > limits.maxSide) {
    return "picture is " + size + ", larger than " + std::to_string(limits.maxSide) +
           " pixels a side";
  }
  // Both sides are at most maxSide (an int), so the product cannot overflow 64 bits.
  if (width * height > limits.maxPixels) {
    return "picture is " + size + ", more than " + std::to_string(limits.maxPixels) + " pixels";
  }
  return std::nullopt;
}

}  // namespace picture_formats

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Start-of-image marker followed by the first byte of the next marker.
constexpr std::array<std::uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};

// The length test has to come first, since std::equal reads as many bytes as the signature has
// without checking that `bytes` holds them.
bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> signature) {
  return bytes.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

std::optional<Texture> decodePicture(std::span<const std::uint8_t> bytes, std::string* error,
                                     PictureLimits limits, int largestSide, DecodeHelpers helpers) {
  std::string why;
  std::optional<Texture> picture;
  if (startsWith(bytes, kPngSignature)) {
    picture = picture_formats::decodePng(bytes, why, limits, largestSide);
  } else if (startsWith(bytes, kJpegSignature)) {
    picture = picture_formats::decodeJpeg(bytes, why, limits, largestSide, helpers);
  } else {
    why = "not a PNG or JPEG picture";
  }
  // Written on failure only, so after a success the caller's string keeps whatever it held.
  if (!picture && error != nullptr) *error = std::move(why);
  return picture;
}

}  // namespace habitaro
