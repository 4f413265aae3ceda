#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/render/frame_renderer.h"
#include "platform/render/frame_stats.h"
#include "platform/render/gles_context.h"
#include "platform/render/offscreen_target.h"

namespace habitaro {

class Scene;

// Drawing for runs without a window: an offscreen GLES 3 context, a framebuffer that follows the
// scene's screen size and the frame renderer, torn down in the right order.
class HeadlessRenderer {
 public:
  // Throws GlesError when no GLES 3 context can be made, FontError when no main font is found.
  explicit HeadlessRenderer(const FrameRendererSettings& settings = {});

  // Makes the scene draw through this renderer every frame (Scene::setRenderer). The renderer must
  // outlive the scene's frames.
  void attach(Scene& scene);
  // One frame: sizes the framebuffer to the scene's screen and draws the frame into it.
  void render(Scene& scene);

  const FrameStats& stats() const { return frame_.stats(); }
  std::optional<Texture> readPixels() const { return frame_.readPixels(); }
  bool writeScreenshot(const std::filesystem::path& file, std::string* error = nullptr) const {
    return frame_.writeScreenshot(file, error);
  }

  GlesContext& context() { return context_; }
  OffscreenTarget& target() { return target_; }
  FrameRenderer& frame() { return frame_; }
  UiRenderer& ui() { return frame_.ui(); }

 private:
  GlesContext context_;
  OffscreenTarget target_{1, 1};
  FrameRenderer frame_;
};

}  // namespace habitaro
