// Draws one GLB in the app's 3D viewer, headless, as the shell shows it (the viewer's camera,
// studio, floor and contact shadow, the model fitted and centred), and prints the camera it used
// in the model's own coordinates so that another renderer can take the same view.
//
//   fidelity_render MODEL.glb OUT_DIR [--size WxH]
//
// OUT_DIR gets three frames: app.png (the viewer as shown), app-mask.png (the model alone over
// the key colour, the studio hidden: its silhouette) and app-floor.png (the studio without the
// model: the bare floor the shadow is measured against). The last line on stdout is one JSON
// object: the orbit (azimuth from +z towards +x, polar angle from +y, distance) round the target
// point, in the GLB's units, the vertical field of view, the frame size and the bare floor's
// colour under the model.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "fidelity/key_colour.h"
#include "platform/render/framebuffer_readback.h"
#include "platform/render/headless_renderer.h"
#include "support/shared_models.h"
#include "support/viewer_stage.h"

namespace habitaro {
namespace {

struct Options {
  std::filesystem::path model;
  std::filesystem::path outDir;
  int width = 360;
  int height = 640;
};

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 ||
          options.width < 16 || options.height < 16 || options.width > 4096 ||
          options.height > 4096) {
        std::fprintf(stderr, "--size wants WxH between 16 and 4096, got %s\n", argv[i]);
        return std::nullopt;
      }
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) {
    std::fprintf(stderr, "usage: fidelity_render MODEL.glb OUT_DIR [--size WxH]\n");
    return std::nullopt;
  }
  options.model = positional[0];
  options.outDir = positional[1];
  return options;
}

// Draws until every renderer has its GPU data (uploads take a few frames under the budget).
std::optional<Texture> settledFrame(HeadlessRenderer& renderer, Scene& scene) {
  for (int i = 0; i < 60; ++i) {
    renderer.render(scene);
    if (renderer.frame().worldStats().waitingRenderers == 0) return renderer.readPixels();
  }
  std::fprintf(stderr, "renderers still wait for their GPU data after 60 frames\n");
  return std::nullopt;
}

bool writeFrame(const std::optional<Texture>& frame, const std::filesystem::path& file) {
  std::string error;
  if (!frame || !writePngFile(*frame, file, &error)) {
    std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error.c_str());
    return false;
  }
  return true;
}

// The colour of `frame` at the projection of `world` (an average over 5x5 pixels).
glm::vec3 colourAt(const Texture& frame, const Camera& camera, glm::vec3 world) {
  const glm::vec4 clip = camera.projectionMatrix(frame.width, frame.height) * camera.viewMatrix() *
                         glm::vec4(world, 1.0f);
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  const int cx = static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(frame.width));
  const int cy = static_cast<int>((ndc.y * 0.5f + 0.5f) * static_cast<float>(frame.height));
  glm::vec3 sum(0.0f);
  int count = 0;
  for (int y = cy - 2; y <= cy + 2; ++y) {
    for (int x = cx - 2; x <= cx + 2; ++x) {
      if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * frame.width + x) * 4;
      sum += glm::vec3(frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]);
      ++count;
    }
  }
  return count > 0 ? sum / static_cast<float>(count) : glm::vec3(0.0f);
}

// Whether some pixel of the mask frame is not the key colour.
bool drawsAnything(const Texture& mask) {
  for (std::size_t i = 0; i + 3 < mask.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      if (mask.rgba[i + c] != kKeyRgb[c]) return true;
    }
  }
  return false;
}

// The mask frame shows the model alone: without the contact shadow it would cast on the key
// colour.
void setCastShadows(GameObject& object, bool on) {
  for (Renderer* renderer : object.getComponents<Renderer>())
    renderer->castShadows = on;
  for (std::size_t i = 0; i < object.childCount(); ++i)
    setCastShadows(object.child(i), on);
}

int run(const Options& options) {
  std::vector<std::uint8_t> glb = testing::readFileBytes(options.model);
  if (glb.empty()) {
    std::fprintf(stderr, "cannot read %s\n", options.model.c_str());
    return 2;
  }
  testing::ViewerStage stage(options.width, options.height);
  std::string error;
  GameObject* model = stage.loadTemplate(std::move(glb), &error);
  if (!model) {
    std::fprintf(stderr, "the app refuses %s: %s\n", options.model.c_str(), error.c_str());
    return 3;
  }
  stage.show(*model);
  // The fit runs until the model spans the screen; a slow one is given 20 s of frames.
  for (int frame = 0; frame < 1200 && stage.controller->activateCenteringScaling; ++frame)
    stage.frames(1);
  stage.frames(30);  // the centring's last easing
  if (stage.root->childCount() == 0) {
    std::fprintf(stderr, "the viewer shows nothing of %s\n", options.model.c_str());
    return 3;
  }

  std::unique_ptr<HeadlessRenderer> renderer;
  try {
    renderer = std::make_unique<HeadlessRenderer>();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "no offscreen OpenGL ES 3 renderer: %s\n", failure.what());
    return 4;
  }
  std::filesystem::create_directories(options.outDir);
  Camera& camera = *stage.controller->camera;
  GameObject& shown = stage.root->child(0);
  GameObject& studio = *stage.controller->studio;

  const std::optional<Texture> full = settledFrame(*renderer, stage.scene);

  const Color clearColour = camera.clearColor;
  studio.setActive(false);
  setCastShadows(shown, false);
  camera.clearColor = kKeyColour;
  const std::optional<Texture> mask = settledFrame(*renderer, stage.scene);
  studio.setActive(true);
  setCastShadows(shown, true);
  camera.clearColor = clearColour;

  // The bounds before the model goes: the floor is sampled under its centre.
  const Bounds bounds = VRObjectController::GetBoundsForObject(shown);
  shown.setActive(false);
  stage.frames(1);
  const std::optional<Texture> floor = settledFrame(*renderer, stage.scene);
  shown.setActive(true);

  if (mask && !drawsAnything(*mask)) {
    std::fprintf(stderr, "the viewer draws nothing of %s\n", options.model.c_str());
    return 3;
  }
  if (!writeFrame(full, options.outDir / "app.png") ||
      !writeFrame(mask, options.outDir / "app-mask.png") ||
      !writeFrame(floor, options.outDir / "app-floor.png"))
    return 4;

  // The camera in the GLB's coordinates: the viewer scales and moves the model's root, never the
  // camera, so the model's world matrix maps the camera back into the file's units.
  const glm::mat4 cameraToWorld = camera.gameObject().transform().localToWorld();
  const glm::vec3 eye(cameraToWorld[3]);
  const glm::vec3 forward = glm::normalize(glm::vec3(cameraToWorld[2]));
  // The point of the line of sight nearest the model's centre: the orbit's target.
  const glm::vec3 target = eye + forward * glm::dot(bounds.center() - eye, forward);
  const glm::mat4 worldToModel = glm::inverse(shown.transform().localToWorld());
  const glm::vec3 eyeInModel(worldToModel * glm::vec4(eye, 1.0f));
  const glm::vec3 targetInModel(worldToModel * glm::vec4(target, 1.0f));
  const glm::vec3 offset = eyeInModel - targetInModel;
  const float radius = glm::length(offset);
  const float theta = glm::degrees(std::atan2(offset.x, offset.z));
  const float phi = glm::degrees(std::acos(offset.y / radius));
  const glm::vec3 floorColour =
      colourAt(*floor, camera, {bounds.center().x, bounds.min.y, bounds.center().z});
  std::printf(
      "{\"theta_deg\": %.5f, \"phi_deg\": %.5f, \"radius\": %.7g, \"target\": [%.7g, %.7g, "
      "%.7g], \"fov_deg\": %.5f, \"width\": %d, \"height\": %d, \"floor_rgb\": [%.0f, %.0f, "
      "%.0f]}\n",
      theta, phi, radius, targetInModel.x, targetInModel.y, targetInModel.z, camera.fieldOfView,
      options.width, options.height, floorColour.r, floorColour.g, floorColour.b);
  return 0;
}

}  // namespace
}  // namespace habitaro

int main(int argc, char** argv) {
  const std::optional<habitaro::Options> options = habitaro::parseOptions(argc, argv);
  if (!options) return 1;
  return habitaro::run(*options);
}
