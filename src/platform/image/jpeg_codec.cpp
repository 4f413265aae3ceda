// JPEG through TurboJPEG: decoded straight into the texture's bottom-to-top RGBA layout, so no
// pixel is touched twice (CMYK files excepted, see below).

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/image/jpeg_layout.h"
#include "platform/image/picture_codec.h"
#include "platform/image/picture_formats.h"
#include "platform/image/picture_shrink.h"

namespace habitaro {
namespace {

struct TurboJpegDestroy {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboJpegHandle = std::unique_ptr<void, TurboJpegDestroy>;

struct TurboJpegFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TurboJpegBuffer = std::unique_ptr<unsigned char, TurboJpegFree>;

// A truncated or damaged file only raises a warning in the library, which fills the missing part
// with grey; TurboJPEG reports the warning as a failure, so such a file is refused rather than
// shown or cached half grey, and STOPONWARNING spares decoding the rest of it. LIMITSCANS refuses
// progressive files with absurd numbers of scans, each of which would cost a pass over the whole
// picture.
constexpr int kDecodeFlags = TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;

std::string turboJpegError(void* handle) {
  return std::string("JPEG: ") + tjGetErrorStr2(handle);
}

// TurboJPEG has no CMYK to RGB conversion. CMYK JPEGs as written by prepress software store the
// inks inverted (255 = no ink), so each colour is its inverted ink scaled by the inverted black.
// The CMYK pixels have the RGBA pixels' size, so the conversion runs in place.
void convertInvertedCmykToRgba(std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const unsigned black = pixels[i + 3];
    for (std::size_t channel = 0; channel < 3; ++channel) {
      pixels[i + channel] = static_cast<std::uint8_t>((pixels[i + channel] * black + 127) / 255);
    }
    pixels[i + 3] = 255;
  }
}

// Pictures from this many pixels up are worth the threads of a strip decode.
constexpr std::int64_t kStripDecodeMinimumPixels = 512 * 512;
constexpr unsigned kMostStrips = 8;

// Decodes a file with restart markers as strips of whole intervals, each into its own rows of
// `picture`. The calling thread and the workers take the strips in turn from a shared count: a
// worker that a busy machine starts late finds the strips taken and ends, so it never holds the
// picture back by more than a strip. False when the file cannot be cut or a strip fails: the
// caller then decodes it in one piece, which also gives the library's own error message.
bool decodeInStrips(std::span<const std::uint8_t> file, Texture& picture) {
  const std::optional<jpeg_layout::Layout> layout = jpeg_layout::readLayout(file);
  if (!layout || layout->width != picture.width || layout->height != picture.height) return false;
  const std::size_t intervals = layout->intervals.size();
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t strips = std::min<std::size_t>({intervals, kMostStrips, threads});
  if (strips < 2) return false;
  const std::size_t intervalsPerStrip = (intervals + strips - 1) / strips;
  const int rowsPerInterval = layout->rowsPerInterval * layout->mcuHeight;
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;

  std::vector<char> failed(strips, 0);
  auto decodeStrip = [&](std::size_t strip) {
    const std::size_t first = strip * intervalsPerStrip;
    if (first >= intervals) return;
    const std::size_t count = std::min(intervalsPerStrip, intervals - first);
    const int top = static_cast<int>(first) * rowsPerInterval;
    const int height = std::min(picture.height - top, static_cast<int>(count) * rowsPerInterval);
    const std::vector<std::uint8_t> bytes =
        jpeg_layout::stripFile(file, *layout, first, count, height);
    const TurboJpegHandle decoder(tjInitDecompress());
    // Rows run bottom to top, so the strip's rows end where the rows above it begin.
    std::uint8_t* rows =
        picture.rgba.data() + static_cast<std::size_t>(picture.height - top - height) * rowBytes;
    failed[strip] =
        !decoder || tjDecompress2(decoder.get(), bytes.data(),
                                  static_cast<unsigned long>(bytes.size()), rows, picture.width,
                                  static_cast<int>(rowBytes), height, TJPF_RGBA, kDecodeFlags) != 0;
  };
  std::atomic<std::size_t> nextStrip{0};
  const auto decodeStrips = [&] {
    for (std::size_t strip = nextStrip++; strip < strips; strip = nextStrip++)
      decodeStrip(strip);
  };
  {
    std::vector<std::jthread> workers;
    for (std::size_t worker = 1; worker < strips; ++worker)
      workers.emplace_back(decodeStrips);
    decodeStrips();
  }
  return std::none_of(failed.begin(), failed.end(), [](char f) { return f != 0; });
}

// The size to have TurboJPEG decode at for a picture of `target`: the source scaled by the one of
// the library's factors (eighths and the like) that comes closest to `target` without going
// below it, so that the average down to `target` sees every detail it keeps. A factor of 1/8
// costs a fraction of the full decode, and its pixels are all that is ever held.
PictureSize scaledDecodeSize(PictureSize source, PictureSize target) {
  if (target == source) return source;
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  PictureSize best = source;
  for (int i = 0; factors != nullptr && i < count; ++i) {
    const PictureSize scaled{TJSCALED(source.width, factors[i]),
                             TJSCALED(source.height, factors[i])};
    const bool coversTarget = scaled.width >= target.width && scaled.height >= target.height;
    if (coversTarget &&
        std::int64_t{scaled.width} * scaled.height < std::int64_t{best.width} * best.height) {
      best = scaled;
    }
  }
  return best;
}

}  // namespace

namespace picture_formats {

std::optional<Texture> decodeJpeg(std::span<const std::uint8_t> bytes, std::string& error,
                                  const PictureLimits& limits, int largestSide) {
  const TurboJpegHandle decoder(tjInitDecompress());
  if (!decoder) {
    error = turboJpegError(nullptr);
    return std::nullopt;
  }
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  if (tjDecompressHeader3(decoder.get(), bytes.data(), size, &width, &height, &subsampling,
                          &colorspace) != 0) {
    error = turboJpegError(decoder.get());
    return std::nullopt;
  }
  // A file of tables alone, or one that ends before its frame header, reads as 0x0.
  if (width <= 0 || height <= 0) {
    error = "JPEG: no picture frame in the file";
    return std::nullopt;
  }
  if (auto refusal = sizeRefusal(width, height, limits)) {
    error = std::move(*refusal);
    return std::nullopt;
  }

  const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  const PictureSize target = fittedSize(width, height, largestSide);
  const PictureSize decoded = scaledDecodeSize({width, height}, target);
  Texture picture;
  picture.width = decoded.width;
  picture.height = decoded.height;
  picture.rgba.resize(static_cast<std::size_t>(decoded.width) *
                      static_cast<std::size_t>(decoded.height) * 4);
  const bool fullSize = decoded == PictureSize{width, height};
  const bool large = std::int64_t{width} * height >= kStripDecodeMinimumPixels;
  if (!cmyk && large && fullSize && decodeInStrips(bytes, picture)) return picture;
  if (tjDecompress2(decoder.get(), bytes.data(), size, picture.rgba.data(), decoded.width, 0,
                    decoded.height, cmyk ? TJPF_CMYK : TJPF_RGBA, kDecodeFlags) != 0) {
    error = turboJpegError(decoder.get());
    return std::nullopt;
  }
  if (cmyk) convertInvertedCmykToRgba(picture.rgba);
  // The library scales by whole factors only; the rest of the way is an average.
  if (!(decoded == target)) picture = shrinkPicture(picture, target);
  return picture;
}

}  // namespace picture_formats

}  // namespace habitaro
