#include "platform/image/ktx2_transcode.h"

#include "platform/image/basis/basis_fault.h"
#include "platform/image/basis/etc1s.h"
#include "platform/image/basis/etc_blocks.h"

namespace habitaro::ktx2 {
namespace {

using basis::BlockRef;

std::uint32_t blocksAcross(int side) {
  return (static_cast<std::uint32_t>(side) + 3) / 4;
}

std::span<const std::uint8_t> slice(const Level& level, bool alpha) {
  return std::span<const std::uint8_t>(level.bytes)
      .subspan(alpha ? level.alphaOffset : level.rgbOffset,
               alpha ? level.alphaLength : level.rgbLength);
}

struct DecodedLevel {
  std::vector<BlockRef> colour;
  std::vector<BlockRef> alpha;  // empty without alpha
};

DecodedLevel decodeLevel(const File& file, const basis::Etc1sCodebooks& books, std::size_t index) {
  const Level& level = file.levels[index];
  const std::string where = "KTX2 level " + std::to_string(index);
  DecodedLevel decoded;
  decoded.colour = basis::decodeSlice(books, slice(level, false), blocksAcross(level.width),
                                      blocksAcross(level.height), where + " colour slice");
  if (file.alpha) {
    decoded.alpha = basis::decodeSlice(books, slice(level, true), blocksAcross(level.width),
                                       blocksAcross(level.height), where + " alpha slice");
  }
  return decoded;
}

void requireEtc1s(const File& file) {
  if (file.payload != Payload::Etc1s) {
    basis::fail("KTX2: UASTC pictures cannot be transcoded yet");
  }
}

CompressedTexture etc2Of(const File& file) {
  requireEtc1s(file);
  const basis::Etc1sCodebooks books = basis::readCodebooks(file.global);
  const basis::Etc1Writer colour(books);
  basis::EacWriter alpha(books);
  CompressedTexture texture;
  texture.format = file.alpha ? BlockFormat::Etc2Rgba : BlockFormat::Etc2Rgb;
  texture.srgb = file.srgb;
  const std::size_t stride = blockBytes(texture.format);
  for (std::size_t i = 0; i < file.levels.size(); ++i) {
    const DecodedLevel decoded = decodeLevel(file, books, i);
    CompressedLevel& level = texture.levels.emplace_back();
    level.width = file.levels[i].width;
    level.height = file.levels[i].height;
    level.blocks.resize(decoded.colour.size() * stride);
    std::uint8_t* out = level.blocks.data();
    for (std::size_t b = 0; b < decoded.colour.size(); ++b, out += stride) {
      if (file.alpha) {
        alpha.write(decoded.alpha[b], out);
        colour.write(decoded.colour[b], out + 8);
      } else {
        colour.write(decoded.colour[b], out);
      }
    }
  }
  return texture;
}

Texture rgbaOf(const File& file) {
  requireEtc1s(file);
  const basis::Etc1sCodebooks books = basis::readCodebooks(file.global);
  const DecodedLevel decoded = decodeLevel(file, books, 0);
  const Level& level = file.levels.front();
  Texture picture;
  picture.width = level.width;
  picture.height = level.height;
  picture.rgba.assign(static_cast<std::size_t>(level.width) * level.height * 4, 255);
  const std::uint32_t across = blocksAcross(level.width);
  for (std::size_t b = 0; b < decoded.colour.size(); ++b) {
    const int bx = static_cast<int>(b % across) * 4;
    const int by = static_cast<int>(b / across) * 4;
    const basis::Endpoint& e = books.endpoints[decoded.colour[b].endpoint];
    const basis::SelectorSet& set = books.selectors[decoded.colour[b].selector];
    const auto r = basis::shades(e.r, e.intensity);
    const auto g = basis::shades(e.g, e.intensity);
    const auto bl = basis::shades(e.b, e.intensity);
    std::array<std::uint8_t, 4> a{255, 255, 255, 255};
    const basis::SelectorSet* alphaSet = nullptr;
    if (file.alpha) {
      const basis::Endpoint& ae = books.endpoints[decoded.alpha[b].endpoint];
      a = basis::shades(ae.g, ae.intensity);
      alphaSet = &books.selectors[decoded.alpha[b].selector];
    }
    for (int y = 0; y < 4 && by + y < level.height; ++y) {
      // Texture rows run bottom to top.
      const std::size_t row = static_cast<std::size_t>(level.height - 1 - (by + y));
      for (int x = 0; x < 4 && bx + x < level.width; ++x) {
        const int s = (set[static_cast<std::size_t>(y)] >> (2 * x)) & 3;
        std::uint8_t* texel = picture.rgba.data() + (row * level.width + bx + x) * 4;
        texel[0] = r[s];
        texel[1] = g[s];
        texel[2] = bl[s];
        if (alphaSet) texel[3] = a[((*alphaSet)[static_cast<std::size_t>(y)] >> (2 * x)) & 3];
      }
    }
  }
  return picture;
}

}  // namespace

std::optional<CompressedTexture> transcodeToEtc2(const File& file, std::string& error) {
  try {
    return etc2Of(file);
  } catch (const basis::BasisFault& fault) {
    error = fault.message;
    return std::nullopt;
  }
}

std::optional<Texture> transcodeToRgba(const File& file, std::string& error) {
  try {
    return rgbaOf(file);
  } catch (const basis::BasisFault& fault) {
    error = fault.message;
    return std::nullopt;
  }
}

}  // namespace habitaro::ktx2
