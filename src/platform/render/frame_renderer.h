#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/frame_stats.h"
#include "platform/render/pbr/world_renderer.h"
#include "platform/render/render_pass.h"
#include "platform/render/ui_renderer.h"
#include "platform/ui/color.h"
#include "platform/ui/texture.h"

namespace habitaro {

// What a frame starts from, before any pass draws.
struct FrameClear {
  bool enabled = true;
  Color color = kColorBlack;  // straight alpha; the framebuffer keeps it premultiplied
};

struct FrameRendererSettings {
  FrameClear clear;
  WorldRendererSettings world;
  UiRendererSettings ui;
};

// Draws a scene's frames into a target the host provides (a window's framebuffer or an
// OffscreenTarget), the same way for every host. A frame is passes over one target:
//
//   beginFrame(target)  binds the target, sets the viewport over it, clears as clear() says;
//   render(scene)       runs every pass in order (the UI last, over everything before it);
//   endFrame()          remembers the frame for readPixels; does not swap or finish.
//
// renderFrame does the three at once. Needs a current GLES 3 context; destroy it before that
// context. Throws GlesError or FontError from the constructor when a pass cannot start.
class FrameRenderer {
 public:
  explicit FrameRenderer(const FrameRendererSettings& settings = {});
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  void beginFrame(const FrameTarget& target);
  void render(Scene& scene);
  void endFrame();
  void renderFrame(Scene& scene, const FrameTarget& target);
  // renderFrame() unless the frame would put on the target exactly what the last frame drawn
  // showed; then nothing is drawn or bound and false is returned (a window need not swap). The
  // UI is judged by its quads, the cameras' 3D view by WorldRenderer::prepareFrame (without
  // WorldRendererSettings::reuseUnchangedFrames it is always drawn anew: the 3D view may move
  // without a trace in the scene's UI). The frame is drawn whenever passes() is not the default
  // list, after invalidate(), when the target's size or the clear colour differ from the last
  // drawn, and when cameras came or went since the last frame.
  // The UI's quads are built either way, so the cost of an unchanged frame is the UI's walk.
  //
  // With WorldOnlyChange::Hold, a frame whose only change is in the 3D pictures (the UI's quads
  // are the last drawn frame's) is not drawn either: a host that keeps such frames to a lower
  // rate than its UI asks for it. Nothing of a held frame is remembered, so the next call that
  // does not hold draws it (the 3D view's moves are never lost, only shown a frame later).
  enum class WorldOnlyChange { Draw, Hold };
  bool renderFrameIfChanged(Scene& scene, const FrameTarget& target,
                            WorldOnlyChange worldOnly = WorldOnlyChange::Draw);
  // The next renderFrameIfChanged draws, changed or not: what was shown is gone (a window
  // uncovered or resized).
  void invalidate() { invalidated_ = true; }

  FrameClear& clear() { return clear_; }
  // The passes in drawing order: the cameras' 3D view (world()), then the UI. A pass added here
  // must outlive every frame drawn with it.
  std::vector<RenderPass*>& passes() { return passes_; }
  WorldRenderer& world() { return world_; }
  UiRenderer& ui() { return ui_; }

  // The UI pass's figures of the last frame.
  const FrameStats& stats() const { return ui_.stats(); }
  const WorldStats& worldStats() const { return world_.stats(); }
  // The last frame as RGBA8 (rows bottom to top, straight alpha), read from its target, which
  // must still be bound; nullopt before the first frame or on a GL error.
  std::optional<Texture> readPixels() const;
  // readPixels() as a PNG file.
  bool writeScreenshot(const std::filesystem::path& file, std::string* error = nullptr) const;

 private:
  FrameClear clear_;
  WorldRenderer world_;
  UiRenderer ui_;
  std::vector<RenderPass*> passes_;
  std::optional<FrameTarget> current_;
  std::optional<FrameTarget> last_;
  Color lastClear_ = kColorBlack;
  bool lastClearEnabled_ = true;
  bool invalidated_ = false;
  bool lastHadCameras_ = false;  // the last renderFrameIfChanged frame had cameras
};

}  // namespace habitaro
