/*
 * Shrinks pictures by box averaging, one source row at a time. fittedSize picks the target size;
 * BoxShrinker's constructor assigns each source column and row to a target one and counts them,
 * addRow adds pixels to running sums, and finish divides those sums into a Texture. Call finish
 * once all rows are in: its divisors come from the two sizes, not from the rows received.
 */
#include "platform/image/picture_shrink.h"

#include <algorithm>
#include <cmath>

namespace habitaro {
namespace {

// Below this a box could hold so many pixels that its sums overflow 32 bits.
constexpr int kSmallestLargestSide = 16;

}  // namespace

PictureSize fittedSize(int width, int height, int largestSide) {
  if (largestSide <= 0 || (width <= largestSide && height <= largestSide)) return {width, height};
  const double side = std::max(largestSide, kSmallestLargestSide);
  // The tighter side sets the scale for both: 4000x1000 with a limit of 512 gives min(0.128,
  // 0.512), hence 512x128.
  const double scale = std::min(side / width, side / height);
  auto shrunk = [scale](int length) {
    // A very thin picture would otherwise round to no pixels: a height of 1 at 0.128 gives 0,
    // raised to 1.
    return std::max(1, static_cast<int>(std::lround(length * scale)));
  };
  return {shrunk(width), shrunk(height)};
}

BoxShrinker::BoxShrinker(PictureSize source, PictureSize target)
    : source_(source),
      target_(target),
      targetColumn_(static_cast<std::size_t>(source.width)),
      targetRow_(static_cast<std::size_t>(source.height)),
      columnsPerTarget_(static_cast<std::size_t>(target.width), 0),
      rowsPerTarget_(static_cast<std::size_t>(target.height), 0),
      sums_(static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height) * 4,
            0) {
  for (int x = 0; x < source.width; ++x) {
    // Rounding down gives contiguous boxes that may differ in size by one: 5 columns into 2 go to
    // 0, 0, 0, 1, 1. The product is widened because it could overflow an int.
    const auto column = static_cast<int>(std::int64_t{x} * target.width / source.width);
    targetColumn_[static_cast<std::size_t>(x)] = column;
    ++columnsPerTarget_[static_cast<std::size_t>(column)];
  }
  for (int y = 0; y < source.height; ++y) {
    const auto row = static_cast<int>(std::int64_t{y} * target.height / source.height);
    targetRow_[static_cast<std::size_t>(y)] = row;
    ++rowsPerTarget_[static_cast<std::size_t>(row)];
  }
}

void BoxShrinker::addRow(int y, const std::uint8_t* rgba, int firstX, int stepX) {
  // A step of 0 would never leave the loop below, and a row out of range would index outside
  // targetRow_.
  if (y < 0 || y >= source_.height || stepX <= 0) return;
  std::uint32_t* row =
      sums_.data() + static_cast<std::size_t>(targetRow_[static_cast<std::size_t>(y)]) *
                         static_cast<std::size_t>(target_.width) * 4;
  for (int x = std::max(firstX, 0); x < source_.width; x += stepX) {
    const std::uint8_t* pixel = rgba + static_cast<std::size_t>(x) * 4;
    std::uint32_t* sum =
        row + static_cast<std::size_t>(targetColumn_[static_cast<std::size_t>(x)]) * 4;
    const std::uint32_t alpha = pixel[3];
    // Colour goes in scaled by alpha and rounded: 200 at alpha 128 adds 100, and a clear pixel
    // adds nothing.
    for (int channel = 0; channel < 3; ++channel)
      sum[channel] += (pixel[channel] * alpha + 127) / 255;
    sum[3] += alpha;
  }
}

Texture BoxShrinker::finish() const {
  Texture picture;
  picture.width = target_.width;
  picture.height = target_.height;
  picture.rgba.resize(sums_.size());
  const std::size_t rowValues = static_cast<std::size_t>(target_.width) * 4;
  for (int row = 0; row < target_.height; ++row) {
    const std::uint32_t* sum = sums_.data() + static_cast<std::size_t>(row) * rowValues;
    // Texture rows run bottom to top.
    std::uint8_t* out =
        picture.rgba.data() + static_cast<std::size_t>(target_.height - 1 - row) * rowValues;
    for (int column = 0; column < target_.width; ++column, sum += 4, out += 4) {
      const std::uint64_t count =
          std::uint64_t{columnsPerTarget_[static_cast<std::size_t>(column)]} *
          rowsPerTarget_[static_cast<std::size_t>(row)];
      const std::uint64_t alphaSum = sum[3];
      // Dividing by the alpha sum, not the count, undoes that scaling: an opaque pixel of red 255
      // averaged with a clear one keeps red 255, while its alpha becomes (255 + 1) / 2 = 128.
      for (int channel = 0; channel < 3; ++channel) {
        out[channel] = alphaSum == 0 ? 0
                                     : static_cast<std::uint8_t>(std::min<std::uint64_t>(
                                           255, (sum[channel] * 255ULL + alphaSum / 2) / alphaSum));
      }
      out[3] = count == 0 ? 0 : static_cast<std::uint8_t>((alphaSum + count / 2) / count);
    }
  }
  return picture;
}

Texture shrinkPicture(const Texture& picture, PictureSize target) {
  BoxShrinker shrinker({picture.width, picture.height}, target);
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
  for (int y = 0; y < picture.height; ++y) {
    // Texture rows run bottom to top; the shrinker counts from the top.
    shrinker.addRow(
        y, picture.rgba.data() + static_cast<std::size_t>(picture.height - 1 - y) * rowBytes);
  }
  Texture shrunk = shrinker.finish();
  // finish() sets no name, so the source's is carried over here.
  shrunk.name = picture.name;
  return shrunk;
}

}  // namespace habitaro
