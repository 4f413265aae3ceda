#include "platform/image/jpeg_layout.h"

#include <algorithm>
#include <cstring>

namespace habitaro::jpeg_layout {
namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kSof0 = 0xC0, kSof1 = 0xC1, kDht = 0xC4, kSoi = 0xD8, kEoi = 0xD9,
                       kSos = 0xDA, kDqt = 0xDB, kDri = 0xDD, kRst0 = 0xD0, kRst7 = 0xD7;

unsigned readBigEndian16(std::span<const std::uint8_t> file, std::size_t at) {
  return (unsigned{file[at]} << 8) | file[at + 1];
}

bool isKnownTableOrApplicationMarker(std::uint8_t marker) {
  return marker == kDht || marker == kDqt || (marker >= 0xE0 && marker <= 0xEF) ||
         marker == 0xFE;  // tables, APPn, COM
}

}  // namespace

std::optional<Layout> readLayout(std::span<const std::uint8_t> file) {
  if (file.size() < 4 || file[0] != kMarker || file[1] != kSoi) return std::nullopt;
  Layout layout;
  int components = 0;
  int maxH = 1, maxV = 1;
  unsigned restartInterval = 0;
  std::size_t at = 2;
  bool frameSeen = false;
  for (;;) {
    if (at >= file.size() || file[at] != kMarker) return std::nullopt;
    while (at < file.size() && file[at] == kMarker)
      ++at;  // fill bytes before a marker
    if (at + 2 >= file.size()) return std::nullopt;
    const std::uint8_t marker = file[at++];
    const unsigned length = readBigEndian16(file, at);
    if (length < 2 || at + length > file.size()) return std::nullopt;
    if (marker == kSof0 || marker == kSof1) {
      if (length < 8) return std::nullopt;
      layout.heightAt = at + 3;
      layout.height = static_cast<int>(readBigEndian16(file, at + 3));
      layout.width = static_cast<int>(readBigEndian16(file, at + 5));
      components = file[at + 7];
      if (components < 1 || length != 8u + 3u * static_cast<unsigned>(components)) {
        return std::nullopt;
      }
      for (int c = 0; c < components; ++c) {
        const std::uint8_t sampling = file[at + 9 + 3 * static_cast<std::size_t>(c)];
        maxH = std::max(maxH, sampling >> 4);
        maxV = std::max(maxV, sampling & 0x0F);
      }
      frameSeen = true;
    } else if (marker == kDri) {
      if (length != 4) return std::nullopt;
      restartInterval = readBigEndian16(file, at + 2);
    } else if (marker == kSos) {
      // One scan holding every component; anything else (progressive, separate scans) is not cut.
      // Its length covers itself, the count, two bytes a component and three selection bytes. It
      // is checked before the count is read: a shorter one could end the file before the count,
      // or put the start of the entropy data inside the header.
      if (!frameSeen || length != 6u + 2u * static_cast<unsigned>(components) ||
          file[at + 2] != components) {
        return std::nullopt;
      }
      layout.entropyAt = at + length;
      break;
    } else if (!isKnownTableOrApplicationMarker(marker)) {
      return std::nullopt;  // another kind of frame, or something we do not know
    }
    at += length;
  }
  if (layout.width <= 0 || layout.height <= 0 || restartInterval == 0) return std::nullopt;
  if (components > 1 && maxV > 1) return std::nullopt;

  // A single component is coded block by block, whatever its sampling factors say.
  const int mcuWidth = components == 1 ? 8 : 8 * maxH;
  layout.mcuHeight = components == 1 ? 8 : 8 * maxV;
  const auto mcusPerRow = static_cast<unsigned>((layout.width + mcuWidth - 1) / mcuWidth);
  const auto mcuRows =
      static_cast<unsigned>((layout.height + layout.mcuHeight - 1) / layout.mcuHeight);
  if (restartInterval % mcusPerRow != 0) return std::nullopt;
  layout.rowsPerInterval = static_cast<int>(restartInterval / mcusPerRow);
  const std::size_t expected = (mcuRows + static_cast<unsigned>(layout.rowsPerInterval) - 1) /
                               static_cast<unsigned>(layout.rowsPerInterval);

  // The entropy-coded data: 0xFF is followed by 0x00 (a data byte), a restart marker, a fill
  // byte or the end of the picture.
  std::size_t begin = layout.entropyAt;
  std::size_t scan = begin;
  for (;;) {
    const void* found = std::memchr(file.data() + scan, kMarker, file.size() - scan);
    if (found == nullptr) return std::nullopt;  // no end of picture
    const std::size_t ff = static_cast<const std::uint8_t*>(found) - file.data();
    if (ff + 1 >= file.size()) return std::nullopt;
    const std::uint8_t next = file[ff + 1];
    if (next == 0x00 || next == kMarker) {
      scan = ff + 1 + (next == 0x00 ? 1 : 0);
      continue;
    }
    if (next >= kRst0 && next <= kRst7) {
      if (next != kRst0 + layout.intervals.size() % 8) return std::nullopt;
      layout.intervals.emplace_back(begin, ff);
      begin = scan = ff + 2;
      continue;
    }
    if (next != kEoi) return std::nullopt;  // a second scan or a marker out of place
    layout.intervals.emplace_back(begin, ff);
    break;
  }
  if (layout.intervals.size() != expected) return std::nullopt;
  return layout;
}

std::vector<std::uint8_t> stripFile(std::span<const std::uint8_t> file, const Layout& layout,
                                    std::size_t first, std::size_t count, int stripHeight) {
  std::size_t size = layout.entropyAt + 2 + 2 * count;
  for (std::size_t i = first; i < first + count; ++i)
    size += layout.intervals[i].second - layout.intervals[i].first;
  std::vector<std::uint8_t> strip;
  strip.reserve(size);
  strip.insert(strip.end(), file.begin(),
               file.begin() + static_cast<std::ptrdiff_t>(layout.entropyAt));
  strip[layout.heightAt] = static_cast<std::uint8_t>(stripHeight >> 8);
  strip[layout.heightAt + 1] = static_cast<std::uint8_t>(stripHeight & 0xFF);
  for (std::size_t k = 0; k < count; ++k) {
    const auto [begin, end] = layout.intervals[first + k];
    strip.insert(strip.end(), file.begin() + static_cast<std::ptrdiff_t>(begin),
                 file.begin() + static_cast<std::ptrdiff_t>(end));
    if (k + 1 < count) {
      strip.push_back(kMarker);
      strip.push_back(static_cast<std::uint8_t>(kRst0 + k % 8));
    }
  }
  strip.push_back(kMarker);
  strip.push_back(kEoi);
  return strip;
}

}  // namespace habitaro::jpeg_layout
