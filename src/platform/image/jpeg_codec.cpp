// JPEG through TurboJPEG: decoded straight into the texture's bottom-to-top RGBA layout, so no
// pixel is touched twice (CMYK files excepted, see below).

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/picture_codec.h"
#include "platform/image/picture_formats.h"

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

// From this quality up the encoder keeps the colour planes at full resolution: halving them would
// undo what the high quality was asked for.
constexpr int kFullChromaQuality = 90;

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

}  // namespace

namespace picture_formats {

std::optional<Texture> decodeJpeg(std::span<const std::uint8_t> bytes, std::string& error,
                                  const PictureLimits& limits) {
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
  Texture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (tjDecompress2(decoder.get(), bytes.data(), size, picture.rgba.data(), width, 0, height,
                    cmyk ? TJPF_CMYK : TJPF_RGBA, kDecodeFlags) != 0) {
    error = turboJpegError(decoder.get());
    return std::nullopt;
  }
  if (cmyk) convertInvertedCmykToRgba(picture.rgba);
  return picture;
}

}  // namespace picture_formats

std::vector<std::uint8_t> encodeJpeg(const Texture& picture, int quality) {
  if (!picture_formats::isWholeTexture(picture)) return {};
  const TurboJpegHandle encoder(tjInitCompress());
  if (!encoder) return {};
  quality = std::clamp(quality, 1, 100);
  const int subsampling = quality >= kFullChromaQuality ? TJSAMP_444 : TJSAMP_420;
  unsigned char* output = nullptr;
  unsigned long outputSize = 0;
  // BOTTOMUP reads the texture's last row as the file's first, so the file is stored upright.
  const int result =
      tjCompress2(encoder.get(), picture.rgba.data(), picture.width, 0, picture.height, TJPF_RGBA,
                  &output, &outputSize, subsampling, quality, TJFLAG_BOTTOMUP);
  const TurboJpegBuffer owned(output);
  if (result != 0 || output == nullptr) return {};
  return std::vector<std::uint8_t>(output, output + outputSize);
}

}  // namespace habitaro
