// Compares the app's frames of one model with the reference renderer's and writes the
// side-by-side sheet.
//
//   fidelity_compare FRAMES_DIR SHEET.png
//
// FRAMES_DIR holds app.png, app-mask.png, app-floor.png (from fidelity_render) and ref.png,
// ref-mask.png, ref-floor.png (from the reference script). Prints one JSON object of the
// measures (fidelity_measures.h says what they are).

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "fidelity/fidelity_measures.h"
#include "platform/image/picture_codec.h"
#include "platform/render/framebuffer_readback.h"
#include "support/shared_models.h"

namespace habitaro {
namespace {

std::optional<Texture> readPng(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = testing::readFileBytes(file);
  std::string error;
  std::optional<Texture> picture = decodePicture(bytes, &error);
  if (!picture) std::fprintf(stderr, "cannot read %s: %s\n", file.c_str(), error.c_str());
  return picture;
}

std::optional<fidelity::Rendering> readRendering(const std::filesystem::path& dir,
                                                 const std::string& prefix) {
  std::optional<Texture> full = readPng(dir / (prefix + ".png"));
  std::optional<Texture> mask = readPng(dir / (prefix + "-mask.png"));
  std::optional<Texture> floor = readPng(dir / (prefix + "-floor.png"));
  if (!full || !mask || !floor) return std::nullopt;
  return fidelity::Rendering{std::move(*full), std::move(*mask), std::move(*floor)};
}

// JSON has no NaN: a measure without a value is null.
std::string number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace
}  // namespace habitaro

int main(int argc, char** argv) {
  using namespace habitaro;
  if (argc != 3) {
    std::fprintf(stderr, "usage: fidelity_compare FRAMES_DIR SHEET.png\n");
    return 1;
  }
  const std::filesystem::path dir = argv[1];
  const std::optional<fidelity::Rendering> app = readRendering(dir, "app");
  const std::optional<fidelity::Rendering> reference = readRendering(dir, "ref");
  if (!app || !reference) return 2;
  if (const std::optional<std::string> problem = fidelity::checkFrames(*app, *reference)) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return 2;
  }
  const fidelity::Comparison c = fidelity::compare(*app, *reference);
  std::string error;
  if (!writePngFile(fidelity::sideBySide(c, *app, *reference), argv[2], &error)) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[2], error.c_str());
    return 2;
  }
  std::printf(
      "{\"luminance_ratio\": %s, \"app_luminance\": %s, \"ref_luminance\": %s, "
      "\"silhouette_iou\": %s, \"app_silhouette_px\": %ld, \"ref_silhouette_px\": %ld, "
      "\"shadow_area_ratio\": %s, \"app_shadow_px\": %ld, \"ref_shadow_px\": %ld, "
      "\"shadow_centre_distance_px\": %s}\n",
      number(c.luminanceRatio).c_str(), number(c.app.meanLuminance).c_str(),
      number(c.reference.meanLuminance).c_str(), number(c.silhouetteIoU).c_str(),
      c.app.silhouettePixels, c.reference.silhouettePixels, number(c.shadowAreaRatio).c_str(),
      c.app.shadowPixels, c.reference.shadowPixels, number(c.shadowCentreDistance).c_str());
  return 0;
}
