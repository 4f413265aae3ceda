// Pictures come from the network and from cache files that may be damaged: decoding any bytes must
// give either a whole picture within the limits or a reason, never a crash or a read outside the
// input. Any decoded picture written back as PNG must decode to the same pixels.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image/picture_codec.h"

namespace {

// Small limits keep every run quick; the header checks are the same code whatever the limits.
constexpr habitaro::PictureLimits kLimits{1024, 512 * 1024};

bool isWithinLimits(const habitaro::Texture& picture) {
  return picture.width > 0 && picture.height > 0 && picture.width <= kLimits.maxSide &&
         picture.height <= kLimits.maxSide &&
         static_cast<std::int64_t>(picture.width) * picture.height <= kLimits.maxPixels &&
         picture.rgba.size() == static_cast<std::size_t>(picture.width) * picture.height * 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string error;
  const std::optional<habitaro::Texture> picture = habitaro::decodePicture(bytes, &error, kLimits);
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
