#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/render/frame_stats.h"
#include "platform/render/gles_context.h"
#include "platform/render/offscreen_target.h"
#include "platform/render/ui_renderer.h"

namespace habitaro {

class Scene;

// Drawing for runs without a window: an offscreen GLES 3 context, a framebuffer that follows the
// scene's screen size and the UI renderer, torn down in the right order.
class HeadlessRenderer {
 public:
  // Throws GlesError when no GLES 3 context can be made, FontError when no main font is found.
  explicit HeadlessRenderer(const UiRendererSettings& settings = {});

  // Makes the scene draw through this renderer every frame (Scene::setRenderer). The renderer must
  // outlive the scene's frames.
  void attach(Scene& scene);
  // One frame: sizes the framebuffer to the scene's screen, binds it and draws.
  void render(Scene& scene);

  const FrameStats& stats() const { return ui_.stats(); }
  std::optional<Texture> readPixels() const { return ui_.readPixels(); }
  bool writeScreenshot(const std::filesystem::path& file, std::string* error = nullptr) const {
    return ui_.writeScreenshot(file, error);
  }

  GlesContext& context() { return context_; }
  OffscreenTarget& target() { return target_; }
  UiRenderer& ui() { return ui_; }

 private:
  GlesContext context_;
  OffscreenTarget target_{1, 1};
  UiRenderer ui_;
};

}  // namespace habitaro
