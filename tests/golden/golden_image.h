#pragma once

// Golden images: a rendered frame against tests/golden/<name>.png in the source tree.
//
// The frames come from Mesa's software rasteriser, and another build of it rounds blending,
// filtering and anti-aliased edges a little differently. So a pixel counts as changed only when
// one of its channels is more than GoldenTolerance::channel counts off, and a frame still matches
// while no more than GoldenTolerance::changedFraction of its pixels changed.
//
// How the numbers were chosen, on the 360x640 page frames (230400 pixels): the same frame drawn
// again, in the same process or another, is identical; drawn by Mesa's other software rasteriser
// (GALLIUM_DRIVER=softpipe) no channel is more than 1 count off. Real changes are far larger but
// can be small in area: the whole frame 1 pixel off moves 1.5-3.7% of the pixels by more than 24,
// another word in a toast 0.40%, the loading logo 3 degrees further round 0.15%, and one letter
// or digit of a small label only 25-36 pixels (0.011-0.016%). A 24-count allowance is far above
// the rounding seen; 0.004% (9 pixels of a 360x640 frame) lets a few stray edge pixels through
// and still fails a one-letter change.
//
// With HABITARO_UPDATE_GOLDENS=1 in the environment (scripts/update-goldens sets it) a check
// writes the frame as the new golden instead of comparing. A missing golden is a failure.
// A failed comparison leaves <name>.actual.png and <name>.diff.png under golden-failures/ in the
// working directory; the diff shows the golden dimmed, with changed pixels in red (the brighter,
// the larger the difference).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/image/picture_codec.h"
#include "platform/render/framebuffer_readback.h"
#include "platform/ui/texture.h"

namespace habitaro::golden {

struct GoldenTolerance {
  // Largest difference of one channel (0..255) that still counts as the same.
  int channel = 24;
  // Share of the frame's pixels that may differ by more than `channel`.
  double changedFraction = 0.00004;
};

// What tells two frames apart.
struct FrameDifference {
  bool sameSize = false;
  std::int64_t pixels = 0;         // in the frame
  std::int64_t changedPixels = 0;  // beyond the channel tolerance
  int largestChannelDifference = 0;
  // The box around the changed pixels, in pixels from the top left, inclusive; empty when none.
  int left = 0, top = 0, right = -1, bottom = -1;
  // The expected frame dimmed to grey with the changed pixels in red; empty for other sizes.
  Texture map;

  double changedShare() const {
    return pixels ? static_cast<double>(changedPixels) / static_cast<double>(pixels) : 0.0;
  }
  bool within(const GoldenTolerance& tolerance) const {
    return sameSize && changedShare() <= tolerance.changedFraction;
  }
};

// Both frames with rows bottom to top, as readPixels and decodePicture give them.
inline FrameDifference compareFrames(const Texture& actual, const Texture& expected,
                                     int channelTolerance) {
  FrameDifference difference;
  difference.sameSize = isWholeTexture(actual) && isWholeTexture(expected) &&
                        actual.width == expected.width && actual.height == expected.height;
  if (!difference.sameSize) return difference;
  const int width = expected.width;
  const int height = expected.height;
  difference.pixels = static_cast<std::int64_t>(width) * height;
  difference.map.width = width;
  difference.map.height = height;
  difference.map.rgba.resize(expected.rgba.size());
  difference.left = width;
  difference.top = height;
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(row) * width + x) * 4;
      int largest = 0;
      for (std::size_t c = 0; c < 4; ++c) {
        largest = std::max(largest, std::abs(int{actual.rgba[i + c]} - int{expected.rgba[i + c]}));
      }
      difference.largestChannelDifference = std::max(difference.largestChannelDifference, largest);
      std::uint8_t* out = &difference.map.rgba[i];
      if (largest > channelTolerance) {
        ++difference.changedPixels;
        const int y = height - 1 - row;
        difference.left = std::min(difference.left, x);
        difference.right = std::max(difference.right, x);
        difference.top = std::min(difference.top, y);
        difference.bottom = std::max(difference.bottom, y);
        out[0] = static_cast<std::uint8_t>(128 + largest / 2);
        out[1] = out[2] = 0;
      } else {
        const int grey = (expected.rgba[i] * 3 + expected.rgba[i + 1] * 6 + expected.rgba[i + 2]) /
                         10 / 3;  // a third of the brightness: the red stands out
        out[0] = out[1] = out[2] = static_cast<std::uint8_t>(grey);
      }
      out[3] = 255;
    }
  }
  if (difference.changedPixels == 0) difference.left = difference.top = 0;
  return difference;
}

// writePngFile into a folder made first if needed (golden-failures/ starts out missing).
inline bool writePngCreatingFolder(const Texture& picture, const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  return writePngFile(picture, file);
}

// Where goldens are read (or written) and where failed frames go.
struct GoldenStore {
  std::filesystem::path goldens;
  std::filesystem::path failures;
  bool update = false;
  GoldenTolerance tolerance;

  // tests/golden in the source tree, golden-failures/ in the working directory, and updating
  // when HABITARO_UPDATE_GOLDENS=1.
  static GoldenStore fromEnvironment() {
    GoldenStore store;
    store.goldens = std::filesystem::path(HABITARO_SOURCE_DIR) / "tests" / "golden";
    store.failures = std::filesystem::absolute("golden-failures");
    const char* update = std::getenv("HABITARO_UPDATE_GOLDENS");
    store.update = update && std::string(update) == "1";
    return store;
  }

  std::filesystem::path goldenFile(const std::string& name) const {
    return goldens / (name + ".png");
  }

  ::testing::AssertionResult check(const std::string& name, const Texture& frame) const {
    if (!isWholeTexture(frame)) return ::testing::AssertionFailure() << "no frame to compare";
    const std::filesystem::path file = goldenFile(name);
    const std::optional<std::vector<std::uint8_t>> stored = readWholeFile(file);
    std::string decodeError;
    const std::optional<Texture> expected =
        stored ? decodePicture(*stored, &decodeError) : std::nullopt;
    if (update) return write(name, frame, expected);
    if (!stored) {
      return ::testing::AssertionFailure()
             << "no golden " << file.string() << "; run scripts/update-goldens to create it";
    }
    if (!expected) {
      return ::testing::AssertionFailure()
             << "golden " << file.string() << " is not a readable picture: " << decodeError;
    }
    const FrameDifference difference = compareFrames(frame, *expected, tolerance.channel);
    if (difference.within(tolerance)) return ::testing::AssertionSuccess();
    return mismatch(name, frame, *expected, difference);
  }

 private:
  ::testing::AssertionResult write(const std::string& name, const Texture& frame,
                                   const std::optional<Texture>& previous) const {
    const std::filesystem::path file = goldenFile(name);
    // An unchanged frame leaves the file alone, so an update changes only what moved.
    if (previous && previous->width == frame.width && previous->height == frame.height &&
        previous->rgba == frame.rgba) {
      return ::testing::AssertionSuccess();
    }
    if (!writePngCreatingFolder(frame, file)) {
      return ::testing::AssertionFailure() << "cannot write the golden " << file.string();
    }
    std::printf("golden written: %s\n", file.string().c_str());
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult mismatch(const std::string& name, const Texture& frame,
                                      const Texture& expected,
                                      const FrameDifference& difference) const {
    const std::filesystem::path actualFile = failures / (name + ".actual.png");
    const std::filesystem::path diffFile = failures / (name + ".diff.png");
    const bool wroteActual = writePngCreatingFolder(frame, actualFile);
    const bool wroteDiff = difference.sameSize && writePngCreatingFolder(difference.map, diffFile);
    std::ostringstream message;
    message << "the frame does not match the golden " << goldenFile(name).string() << ": ";
    if (!difference.sameSize) {
      message << "it is " << frame.width << "x" << frame.height << ", the golden " << expected.width
              << "x" << expected.height << ". ";
    } else {
      message << difference.changedPixels << " of " << difference.pixels << " pixels ("
              << difference.changedShare() * 100.0 << "%) differ by more than " << tolerance.channel
              << " in a channel, " << tolerance.changedFraction * 100.0
              << "% may; largest difference " << difference.largestChannelDifference
              << ", changes within x " << difference.left << ".." << difference.right << ", y "
              << difference.top << ".." << difference.bottom << " (from the top left). ";
    }
    if (wroteActual) message << "Actual frame: " << actualFile.string() << ". ";
    if (wroteDiff) message << "Difference: " << diffFile.string() << ". ";
    message << "If the change is intended, run scripts/update-goldens.";
    return ::testing::AssertionFailure() << message.str();
  }
};

}  // namespace habitaro::golden
