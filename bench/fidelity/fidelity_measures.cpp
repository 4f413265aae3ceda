/*
 * Turns two sets of frames into comparable numbers and a picture of where they differ. checkFrames
 * comes first, since the later steps index all six frames with one width and height and test no
 * bounds. compare runs measure on each rendering by itself, then combines the two pixel masks and
 * totals into ratios. sideBySide takes that result along with the same renderings, because it
 * redraws the silhouettes from the masks kept in it.
 */
#include "fidelity/fidelity_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "fidelity/key_colour.h"

namespace habitaro::fidelity {
namespace {

// Averages and ratios of light only make sense on linear values, so the sRGB curve is undone per
// channel before weighting; 0 gives 0 and 255 gives 1.
double linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const Texture& frame, std::size_t pixel) {
  const std::uint8_t* p = &frame.rgba[pixel * 4];
  return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}

bool isWhole(const Texture& frame, int width, int height) {
  return isWholeTexture(frame) && frame.width == width && frame.height == height;
}

}  // namespace

std::optional<std::string> checkFrames(const Rendering& app, const Rendering& reference) {
  const int width = app.full.width;
  const int height = app.full.height;
  // Pointers, so that no pixel data is copied. The full app frame sets the expected size, so its
  // own entry tests only that it is whole.
  const std::pair<const Texture*, const char*> frames[] = {{&app.full, "app.png"},
                                                           {&app.mask, "app-mask.png"},
                                                           {&app.floor, "app-floor.png"},
                                                           {&reference.full, "ref.png"},
                                                           {&reference.mask, "ref-mask.png"},
                                                           {&reference.floor, "ref-floor.png"}};
  for (const auto& [frame, name] : frames) {
    if (!isWhole(*frame, width, height))
      return std::string(name) + " is not a whole " + std::to_string(width) + "x" +
             std::to_string(height) + " frame";
  }
  return std::nullopt;
}

RenderingMeasures measure(const Rendering& rendering) {
  const int width = rendering.full.width;
  const int height = rendering.full.height;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  RenderingMeasures m;
  m.silhouette.assign(pixels, false);
  m.shadow.assign(pixels, false);
  double luminanceSum = 0.0;
  glm::dvec2 shadowSum(0.0);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* key = &rendering.mask.rgba[i * 4];
    // The largest channel difference decides, not the sum: against the key 255, 0, 255 a pixel of
    // 255, 48, 255 is still background, and 255, 49, 255 is the model.
    int distance = 0;
    for (int c = 0; c < 3; ++c)
      distance = std::max(distance, std::abs(key[c] - kKeyRgb[c]));
    if (distance > kSilhouetteThreshold) {
      m.silhouette[i] = true;
      ++m.silhouettePixels;
      luminanceSum += luminance(rendering.full, i);
      // A model pixel never reaches the shadow test, so the two masks cannot overlap however dark
      // the model is.
      continue;
    }
    const double bare = luminance(rendering.floor, i);
    // With a bare floor of 0.50 the limit is 0.46. A floor pixel of luminance 0 can never count,
    // as nothing is below it.
    if (luminance(rendering.full, i) < bare * (1.0 - kShadowThreshold)) {
      m.shadow[i] = true;
      ++m.shadowPixels;
      const int x = static_cast<int>(i % width);
      const int rowFromBottom = static_cast<int>(i / width);
      // Takes pixel centres and flips the rows: in a frame 640 high, row 0 lies 639.5 from the
      // top.
      shadowSum += glm::dvec2(x + 0.5, height - rowFromBottom - 0.5);
    }
  }
  // An empty silhouette or shadow keeps its zero defaults instead of dividing by zero; compare
  // tests for those zeros.
  if (m.silhouettePixels > 0) m.meanLuminance = luminanceSum / m.silhouettePixels;
  if (m.shadowPixels > 0) m.shadowCentre = shadowSum / static_cast<double>(m.shadowPixels);
  return m;
}

Comparison compare(const Rendering& app, const Rendering& reference) {
  Comparison c;
  c.app = measure(app);
  c.reference = measure(reference);
  long both = 0;
  long either = 0;
  for (std::size_t i = 0; i < c.app.silhouette.size(); ++i) {
    both += c.app.silhouette[i] && c.reference.silhouette[i];
    either += c.app.silhouette[i] || c.reference.silhouette[i];
  }
  // NaN marks a measure that has no denominator. An app without a shadow still gets an area ratio
  // of 0 if the reference has one, but no centre distance.
  const double nan = std::nan("");
  c.silhouetteIoU = either > 0 ? static_cast<double>(both) / either : nan;
  c.luminanceRatio =
      c.reference.meanLuminance > 0.0 ? c.app.meanLuminance / c.reference.meanLuminance : nan;
  c.shadowAreaRatio = c.reference.shadowPixels > 0
                          ? static_cast<double>(c.app.shadowPixels) / c.reference.shadowPixels
                          : nan;
  c.shadowCentreDistance = c.app.shadowPixels > 0 && c.reference.shadowPixels > 0
                               ? glm::length(c.app.shadowCentre - c.reference.shadowCentre)
                               : nan;
  return c;
}

namespace {

bool onOutline(const std::vector<bool>& inside, int width, int height, int x, int y) {
  const std::size_t i = static_cast<std::size_t>(y) * width + x;
  if (!inside[i]) return false;
  const int dx[] = {1, -1, 0, 0};
  const int dy[] = {0, 0, 1, -1};
  for (int k = 0; k < 4; ++k) {
    const int nx = x + dx[k];
    const int ny = y + dy[k];
    // A model cut off by the frame's edge gets its outline along that edge.
    if (nx < 0 || ny < 0 || nx >= width || ny >= height) return true;
    if (!inside[static_cast<std::size_t>(ny) * width + nx]) return true;
  }
  return false;
}

}  // namespace

Texture sideBySide(const Comparison& comparison, const Rendering& app, const Rendering& reference) {
  const int width = app.full.width;
  const int height = app.full.height;
  Texture sheet{width * 3, height, {}, "fidelity sheet"};
  // Filling with 255 also sets alpha, which put leaves alone as it copies three bytes.
  sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * height * 4, 255);
  auto put = [&](int column, int x, int y, const std::uint8_t* rgb) {
    const std::size_t i = (static_cast<std::size_t>(y) * sheet.width + column * width + x) * 4;
    std::copy(rgb, rgb + 3, &sheet.rgba[i]);
  };
  const std::uint8_t green[3] = {0, 200, 0};
  const std::uint8_t blue[3] = {0, 80, 255};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      put(0, x, y, &app.full.rgba[i * 4]);
      put(1, x, y, &reference.full.rgba[i * 4]);
      std::uint8_t difference[3];
      for (int c = 0; c < 3; ++c)
        difference[c] = static_cast<std::uint8_t>(
            std::min(255, 2 * std::abs(app.full.rgba[i * 4 + c] - reference.full.rgba[i * 4 + c])));
      if (onOutline(comparison.app.silhouette, width, height, x, y))
        std::copy(green, green + 3, difference);
      // Drawn after the green, so blue wins where both outlines share a pixel.
      if (onOutline(comparison.reference.silhouette, width, height, x, y))
        std::copy(blue, blue + 3, difference);
      put(2, x, y, difference);
    }
  }
  return sheet;
}

}  // namespace habitaro::fidelity
