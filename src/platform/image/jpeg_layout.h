#pragma once

// Where the parts of a baseline JPEG with restart markers lie, so that it can be cut into strips
// of whole restart intervals, each a JPEG of its own that decodes without the others.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace habitaro::jpeg_layout {

// Rows of MCUs between two restart markers in the files we write: 128 pixel rows at full colour
// resolution, so a 1024-row picture has eight intervals.
inline constexpr int kRestartMcuRows = 16;

struct Layout {
  int width = 0;
  int height = 0;
  int mcuHeight = 0;          // pixel rows of one MCU row
  int rowsPerInterval = 0;    // MCU rows between restart markers
  std::size_t heightAt = 0;   // offset of the frame's two-byte height
  std::size_t entropyAt = 0;  // first byte of the scan's entropy-coded data
  // [begin, end) of each restart interval's entropy-coded bytes, in order.
  std::vector<std::pair<std::size_t, std::size_t>> intervals;
};

// The layout of a baseline (or extended sequential) JPEG with one interleaved scan, a restart
// interval of whole MCU rows and no vertical chroma subsampling; nullopt for anything else
// (progressive, no restart markers, several scans, 4:2:0, damage), which is then decoded in one
// piece. Vertically subsampled colour is smoothed across MCU rows when it is upsampled, so strips
// of it would differ from the whole picture along their edges.
std::optional<Layout> readLayout(std::span<const std::uint8_t> file);

// A JPEG of `count` intervals from `first` on, `stripHeight` pixel rows tall: the file's tables,
// the frame with its height changed, the intervals with their restart markers renumbered from 0.
std::vector<std::uint8_t> stripFile(std::span<const std::uint8_t> file, const Layout& layout,
                                    std::size_t first, std::size_t count, int stripHeight);

}  // namespace habitaro::jpeg_layout
