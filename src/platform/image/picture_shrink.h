#pragma once

// Pictures made smaller as they are decoded: a large picture is never held at full size when it
// will only be shown small. Each output pixel is the average of the box of input pixels it
// covers, weighted by their alpha so that transparent pixels lend no colour to their neighbours.

#include <cstdint>
#include <vector>

#include "platform/ui/texture.h"

namespace habitaro {

struct PictureSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size of a `width` x `height` picture shrunk, its proportions kept, until neither side
// exceeds `largestSide` (at least 16); the size itself when it fits or `largestSide` is 0 or less.
PictureSize fittedSize(int width, int height, int largestSide);

// Takes the rows of a source picture in any order and any number of passes, each pixel once, and
// averages them into a picture of the target size. Memory: the target's pixels and two counters
// a source column and row, never the source picture.
class BoxShrinker {
 public:
  BoxShrinker(PictureSize source, PictureSize target);

  // Row `y` of the source, counted from the top, of which the pixels firstX, firstX + stepX, ...
  // are taken from `rgba` (a whole source row, 4 bytes a pixel).
  void addRow(int y, const std::uint8_t* rgba, int firstX = 0, int stepX = 1);
  // The average picture, rows bottom to top as every Texture.
  Texture finish() const;

 private:
  PictureSize source_;
  PictureSize target_;
  std::vector<int> targetColumn_;  // per source column
  std::vector<int> targetRow_;     // per source row
  std::vector<std::uint32_t> columnsPerTarget_;
  std::vector<std::uint32_t> rowsPerTarget_;
  // Per target pixel: premultiplied red, green, blue and alpha, summed.
  std::vector<std::uint32_t> sums_;
};

// `picture` (a whole texture) shrunk to `target`.
Texture shrinkPicture(const Texture& picture, PictureSize target);

}  // namespace habitaro
