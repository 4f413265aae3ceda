// Pictures come from the network and from cache files that may be damaged: decoding any bytes must
// give either a whole picture within the limits or a reason, never a crash or a read outside the
// input. Any decoded picture written back as PNG must decode to the same pixels, and the same file
// decoded to a largest side must come out at exactly its fitted size. A PNG both the fast path and
// the general decoder accept must come out with the same pixels from each.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image/jpeg_layout.h"
#include "platform/image/picture_codec.h"
#include "platform/image/picture_formats.h"
#include "platform/image/picture_shrink.h"
#include "platform/image/png_fast_decoder.h"

namespace {

// Small limits keep every run quick; the header checks are the same code whatever the limits.
constexpr habitaro::PictureLimits kLimits{1024, 512 * 1024};

bool isWithinLimits(const habitaro::Texture& picture) {
  return picture.width > 0 && picture.height > 0 && picture.width <= kLimits.maxSide &&
         picture.height <= kLimits.maxSide &&
         static_cast<std::int64_t>(picture.width) * picture.height <= kLimits.maxPixels &&
         picture.rgba.size() == static_cast<std::size_t>(picture.width) * picture.height * 4;
}

// Large pictures are cut at their restart markers before decoding; the cut must hold for any
// bytes, whatever the decoder later makes of the strips.
void checkStrips(std::span<const std::uint8_t> bytes) {
  const std::optional<habitaro::jpeg_layout::Layout> layout =
      habitaro::jpeg_layout::readLayout(bytes);
  if (!layout) return;
  std::size_t previousEnd = layout->entropyAt;
  for (const auto& [begin, end] : layout->intervals) {
    if (begin < previousEnd || end < begin || end > bytes.size()) __builtin_trap();
    previousEnd = end;
  }
  const std::size_t half = layout->intervals.size() / 2;
  (void)habitaro::jpeg_layout::stripFile(bytes, *layout, half, layout->intervals.size() - half, 8);
}

// Decoded to a largest side, as pictures for the screen are (the side taken from the input, so
// every size is tried): a whole picture no larger than that side, of exactly the fitted size of
// the full decode when there is one, or a reason (a damaged file may fail at one scale only).
void checkShrunk(std::span<const std::uint8_t> bytes, const habitaro::Texture* full) {
  const int largestSide = 16 + (bytes.empty() ? 0 : bytes.back() % 64);
  std::string error;
  const std::optional<habitaro::Texture> shrunk =
      habitaro::decodePicture(bytes, &error, kLimits, largestSide);
  if (!shrunk) {
    if (error.empty()) __builtin_trap();
    return;
  }
  if (!isWithinLimits(*shrunk) || shrunk->width > largestSide || shrunk->height > largestSide) {
    __builtin_trap();
  }
  if (full != nullptr && !(habitaro::fittedSize(full->width, full->height, largestSide) ==
                           habitaro::PictureSize{shrunk->width, shrunk->height})) {
    __builtin_trap();
  }
}

void checkFastPng(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < sizeof kSignature || !std::equal(kSignature, kSignature + 8, bytes.begin()))
    return;
  const habitaro::picture_formats::FastPngResult fast =
      habitaro::picture_formats::decodeCommonPng(bytes, kLimits);
  if (!fast.handled) return;
  if (fast.picture.has_value() != fast.error.empty()) __builtin_trap();
  if (!fast.picture) return;
  if (!isWithinLimits(*fast.picture)) __builtin_trap();
  std::string error;
  const std::optional<habitaro::Texture> general =
      habitaro::picture_formats::decodePngWithLibrary(bytes, error, kLimits, 0);
  if (general && (general->width != fast.picture->width ||
                  general->height != fast.picture->height || general->rgba != fast.picture->rgba)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  checkStrips(bytes);
  checkFastPng(bytes);
  std::string error;
  const std::optional<habitaro::Texture> picture = habitaro::decodePicture(bytes, &error, kLimits);
  checkShrunk(bytes, picture ? &*picture : nullptr);
  if (!picture) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (!isWithinLimits(*picture)) __builtin_trap();
  const std::vector<std::uint8_t> png = habitaro::encodePng(*picture);
  const std::optional<habitaro::Texture> again = habitaro::decodePicture(png, nullptr, kLimits);
  if (!again || again->width != picture->width || again->height != picture->height ||
      again->rgba != picture->rgba) {
    __builtin_trap();
  }
  return 0;
}
