#pragma once

// What the fidelity benchmark measures between two renderings of one model in the same view.
// Every frame is RGBA8 with rows bottom to top, as Textures hold them.
//
// Silhouette: the pixels of the mask frame (the model alone over the key colour) that are more
// than kSilhouetteThreshold counts from it in some channel.
// Luminance: relative luminance (sRGB decoded to linear, Rec. 709 weights) of the full frame,
// averaged over the frame's own silhouette.
// Shadow: the pixels outside the silhouette whose luminance in the full frame is below
// (1 - kShadowThreshold) times the bare floor's at the same pixel.

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/texture.h"

namespace habitaro::fidelity {

inline constexpr int kSilhouetteThreshold = 48;
inline constexpr double kShadowThreshold = 0.08;

// The three frames of one renderer.
struct Rendering {
  Texture full;
  Texture mask;
  Texture floor;
};

struct RenderingMeasures {
  std::vector<bool> silhouette;
  long silhouettePixels = 0;
  double meanLuminance = 0.0;  // inside the silhouette, 0..1
  std::vector<bool> shadow;
  long shadowPixels = 0;
  glm::dvec2 shadowCentre{0.0};  // pixels from the top left
};

struct Comparison {
  RenderingMeasures app;
  RenderingMeasures reference;
  double luminanceRatio = 0.0;        // app over reference
  double silhouetteIoU = 0.0;         // intersection over union
  double shadowAreaRatio = 0.0;       // app over reference
  double shadowCentreDistance = 0.0;  // pixels
};

// Why the frames cannot be compared (sizes that differ, a frame that is not whole), or none.
std::optional<std::string> checkFrames(const Rendering& app, const Rendering& reference);

RenderingMeasures measure(const Rendering& rendering);
Comparison compare(const Rendering& app, const Rendering& reference);

// app | reference | difference, side by side: the difference is |app - reference| per channel,
// doubled, with the two silhouettes' outlines (app's green, the reference's blue).
Texture sideBySide(const Comparison& comparison, const Rendering& app, const Rendering& reference);

}  // namespace habitaro::fidelity
