/*
 * Loads a picture file into a texture whose longer side is at most the requested size. The file is
 * read whole within a byte limit; a JPEG is first tried at a reduced scale, and anything that way
 * does not handle goes to the full decoder. shrinkToFit then averages the result down to the exact
 * size. The error text also steers the path: while it is empty the next decoder may try, and once
 * it is set the load has failed.
 */
#include "platform/device/picture_loader.h"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/image/picture_formats.h"

namespace habitaro {
namespace {

constexpr std::array<std::uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};

struct TurboJpegDestroy {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboJpegHandle = std::unique_ptr<void, TurboJpegDestroy>;

std::optional<std::vector<std::uint8_t>> readPictureFile(const std::filesystem::path& path,
                                                         std::uintmax_t maxFileBytes,
                                                         std::string& error) {
  std::error_code failure;
  if (!std::filesystem::is_regular_file(path, failure)) {
    error = "no such file";
    return std::nullopt;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, failure);
  if (failure) {
    error = failure.message();
    return std::nullopt;
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > maxFileBytes) {
    error = "the file has " + std::to_string(size) + " bytes, more than " +
            std::to_string(maxFileBytes);
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // read fails when fewer bytes arrive than asked for, so a file that has shrunk since its size
  // was taken is an error and not a half-filled buffer.
  if (!file || !file.read(reinterpret_cast<char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()))) {
    error = "the file cannot be read";
    return std::nullopt;
  }
  return bytes;
}

// Goes by the content and not the file name: a JPEG named "x.png" is still decoded at a reduced
// scale.
bool isJpeg(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= kJpegSignature.size() &&
         std::equal(kJpegSignature.begin(), kJpegSignature.end(), bytes.begin());
}

// A JPEG decoded at the smallest reduced scale whose longer side still reaches `maxSize`:
// decoding at 1/8 of the size costs a fraction of a full decode. nullopt when no reduced scale
// applies (the full decode is then the way) or the file fails; `error` is set only then.
std::optional<Texture> decodeJpegReduced(const std::vector<std::uint8_t>& bytes, int maxSize,
                                         const PictureLimits& limits, std::string& error) {
  const TurboJpegHandle decoder(tjInitDecompress());
  // A maxSize of zero or less means no size limit, so there is nothing to reduce to. `error` stays
  // empty and the full decoder takes over.
  if (!decoder || maxSize <= 0) return std::nullopt;
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  if (tjDecompressHeader3(decoder.get(), bytes.data(), size, &width, &height, &subsampling,
                          &colorspace) != 0 ||
      width <= 0 || height <= 0 || colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
    return std::nullopt;  // the full decoder says what is wrong, or converts CMYK
  }
  // The limits apply to the full size given in the header, before any pixel memory is allocated.
  // Setting `error` also keeps the caller from trying the full decoder.
  if (auto refusal = picture_formats::sizeRefusal(width, height, limits)) {
    error = std::move(*refusal);
    return std::nullopt;
  }
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  std::optional<tjscalingfactor> best;
  for (int i = 0; factors && i < count; ++i) {
    const tjscalingfactor factor = factors[i];
    if (factor.num >= factor.denom) continue;
    const int longer = std::max(TJSCALED(width, factor), TJSCALED(height, factor));
    // Compares two fractions by cross-multiplying, without rounding: 1/4 is below 3/8 because 1 *
    // 8 < 3 * 4. For a 4000 x 3000 file and maxSize 1024, 1/4 gives 1000 and is too short, while
    // 3/8 gives 1500 and is taken; shrinkToFit does the rest.
    const bool smaller = !best || factor.num * best->denom < best->num * factor.denom;
    if (longer >= maxSize && smaller) best = factor;
  }
  if (!best) return std::nullopt;
  const tjscalingfactor scale = *best;
  Texture picture;
  picture.width = TJSCALED(width, scale);
  picture.height = TJSCALED(height, scale);
  picture.rgba.resize(static_cast<std::size_t>(picture.width) *
                      static_cast<std::size_t>(picture.height) * 4);
  // The flags of the full decoder: a damaged file is refused, not shown half grey.
  constexpr int kFlags = TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
  // A pitch of 0 tells the library that rows follow each other without padding, which matches the
  // buffer size computed above.
  if (tjDecompress2(decoder.get(), bytes.data(), size, picture.rgba.data(), picture.width, 0,
                    picture.height, TJPF_RGBA, kFlags) != 0) {
    error = std::string("JPEG: ") + tjGetErrorStr2(decoder.get());
    return std::nullopt;
  }
  return picture;
}

}  // namespace

// Scales down by averaging: each target pixel covers a box of source pixels. With maxSize 256,
// 1000 x 500 becomes 256 x 128. A picture that already fits, or that isWholeTexture rejects, comes
// back unchanged, and nothing is ever enlarged.
Texture shrinkToFit(Texture picture, int maxSize) {
  const int longer = std::max(picture.width, picture.height);
  if (maxSize <= 0 || longer <= maxSize || !isWholeTexture(picture)) return picture;
  const double scale = static_cast<double>(maxSize) / longer;
  // Rounded to the nearest pixel but never to zero: at 4000 x 3 and maxSize 256 the height works
  // out at 0.19 and is raised to 1.
  const int width = std::max(1, static_cast<int>(picture.width * scale + 0.5));
  const int height = std::max(1, static_cast<int>(picture.height * scale + 0.5));
  Texture shrunk;
  shrunk.width = width;
  shrunk.height = height;
  shrunk.name = picture.name;
  shrunk.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  const auto sourceRow = static_cast<std::size_t>(picture.width) * 4;
  for (int y = 0; y < height; ++y) {
    // Each box ends where the next begins, so every source row is used once: 5 rows shrunk to 2
    // give rows 0-1 and 2-4. The product is taken in 64 bits because row times height can exceed
    // an int.
    const int top = static_cast<int>(static_cast<std::int64_t>(y) * picture.height / height);
    const int bottom = std::max(
        top + 1, static_cast<int>(static_cast<std::int64_t>(y + 1) * picture.height / height));
    for (int x = 0; x < width; ++x) {
      const int left = static_cast<int>(static_cast<std::int64_t>(x) * picture.width / width);
      const int right = std::max(
          left + 1, static_cast<int>(static_cast<std::int64_t>(x + 1) * picture.width / width));
      // Colour weighted by alpha, so a transparent pixel's colour does not bleed in.
      std::uint64_t red = 0, green = 0, blue = 0, alpha = 0;
      for (int sy = top; sy < bottom; ++sy) {
        const std::uint8_t* pixel =
            picture.rgba.data() + static_cast<std::size_t>(sy) * sourceRow + left * 4;
        for (int sx = left; sx < right; ++sx, pixel += 4) {
          red += std::uint64_t{pixel[0]} * pixel[3];
          green += std::uint64_t{pixel[1]} * pixel[3];
          blue += std::uint64_t{pixel[2]} * pixel[3];
          alpha += pixel[3];
        }
      }
      const auto count = static_cast<std::uint64_t>(bottom - top) * (right - left);
      std::uint8_t* out = shrunk.rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      // A fully transparent box has no colour to average and would divide by zero; its colour
      // bytes keep the zeros from resize.
      if (alpha > 0) {
        // Adding half the divisor rounds to nearest. An opaque pixel of red 200 beside a fully
        // transparent one gives (51000 + 127) / 255 = 200, not 100.
        out[0] = static_cast<std::uint8_t>((red + alpha / 2) / alpha);
        out[1] = static_cast<std::uint8_t>((green + alpha / 2) / alpha);
        out[2] = static_cast<std::uint8_t>((blue + alpha / 2) / alpha);
      }
      // Alpha is averaged over all pixels of the box: that same pair gives (255 + 1) / 2 = 128.
      out[3] = static_cast<std::uint8_t>((alpha + count / 2) / count);
    }
  }
  return shrunk;
}

std::optional<Texture> loadPictureAtPath(const std::filesystem::path& path,
                                         const PictureLoadOptions& options, std::string* error,
                                         PictureLimits limits, std::uintmax_t maxFileBytes) {
  std::string why;
  std::optional<Texture> picture;
  if (options.linear) {
    why = "pictures in linear colour space are not supported";
  } else if (auto bytes = readPictureFile(path, maxFileBytes, why)) {
    if (isJpeg(*bytes)) picture = decodeJpegReduced(*bytes, options.maxSize, limits, why);
    // Reached by files that are not JPEG and by a JPEG that the reduced way left without an error.
    // A JPEG that was refused or found damaged is not decoded a second time.
    if (!picture && why.empty()) picture = decodePicture(*bytes, &why, limits);
  }
  if (!picture) {
    // Written on failure only; after a success the caller's string is as it was.
    if (error) *error = std::move(why);
    return std::nullopt;
  }
  // Set before shrinking, because shrinkToFit carries the name over to the smaller texture.
  picture->name = path.filename().string();
  return shrinkToFit(std::move(*picture), options.maxSize);
}

}  // namespace habitaro
