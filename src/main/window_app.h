#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "main/app_host.h"
#include "main/app_options.h"
#include "platform/render/frame_renderer.h"
#include "platform/window/frame_pacing.h"
#include "platform/window/gl_window.h"
#include "platform/window/sdl_video.h"
#include "platform/window/window_input.h"

namespace habitaro {

// At most this many frames a second whose only change is in the 3D pictures. Drawing the 3D view
// costs the most of any frame by far on a software rasteriser, and a piece spinning a turn in
// 24 s, or turned by a drag, moves smoothly at 30: the rate allows for a schedule of 61 frames a
// second, which draws every other frame, and for a late frame here and there.
inline constexpr double kWorldOnlyFrameRate = 40.0;

// The desktop window's size in points when the command line gives no --screen.
inline constexpr int kDesktopWindowWidth = 540;
inline constexpr int kDesktopWindowHeight = 960;

// What the windowed run takes beyond the command line.
struct WindowAppSettings {
  // None: a driver with a display (see SdlVideo); tests name "offscreen".
  std::optional<std::string> videoDriver;
  FrameRendererSettings renderer;
  // Called after each frame drawn into the window and before it is shown, with the window's
  // framebuffer still bound: once swapped, what its back buffer holds is undefined.
  std::function<void(FrameRenderer&)> frameDrawn;
};

// The options with the desktop window's defaults where the command line gave none
// (options.platformGiven, options.screenGiven): the editor platform (the mouse is the pointer)
// and a 540x960 portrait window.
AppOptions withWindowDefaults(AppOptions options);
// Where the windowed app keeps its data without --data-dir: $XDG_DATA_HOME/habitaro, else
// ~/.local/share/habitaro, else ./habitaro-data.
std::filesystem::path desktopDataDirectory();

// The app in a desktop window on real time. Each frame: the window's events become the scene's
// input, the screen takes the window's drawable size (the canvas scales its 1080x1920 reference
// to it), the scene runs its frame and draws into the window, and the frame is shown. The
// display paces the frames through the swap interval (the screen's vSyncCount); without it, the
// frame rate the screen asks for is kept by FrameWait (a precise sleep, then at most 1 ms of spin).
// A swap that claims to wait for the display but does not is held to swapFloorPeriod. A frame
// that would show what the window already shows is neither drawn nor swapped (see
// FrameRenderer::renderFrameIfChanged), and then waits its period by the clock; window events
// (uncovered, shown, resized) have the next frame drawn anew. A frame that changes only the 3D
// pictures (a spinning piece on the entry page, a model turned in the viewer) comes at most
// kWorldOnlyFrameRate times a second: at the window's usual 61 frames a second, every other one.
// The frames between are held back (FrameRenderer::WorldOnlyChange::Hold), not lost: the next
// one drawn shows where things are by then, and a UI change is drawn at once.
class WindowApp {
 public:
  // Opens a options.screenWidth x screenHeight window and builds the app in it. Throws
  // WindowError when no window or GLES 3 context can be made, GlesError or FontError when the
  // renderer cannot start, std::runtime_error when the data folder cannot be made.
  explicit WindowApp(const AppOptions& options, const WindowAppSettings& settings = {});
  WindowApp(const WindowApp&) = delete;
  WindowApp& operator=(const WindowApp&) = delete;
  ~WindowApp();

  // One frame; false (and no frame run) once the window was closed.
  bool runFrame();
  // Frames until the window is closed.
  void run();

  AppHost& host() { return *host_; }
  Scene& scene() { return host_->scene(); }
  GlWindow& window() { return window_; }
  FrameRenderer& renderer() { return *renderer_; }

 private:
  void render(Scene& scene);
  void pace();

  // Members die in reverse order: the renderer, which holds GL objects of the window's context,
  // goes first, while the window and its context (still current) are alive; the app goes before
  // the window too, and SDL's video last.
  SdlVideo video_;
  GlWindow window_;
  WindowInput input_;
  std::unique_ptr<AppHost> host_;
  std::unique_ptr<FrameRenderer> renderer_;
  std::function<void(FrameRenderer&)> frameDrawn_;
  bool drawn_ = false;  // this frame was drawn (it changed): it is swapped
  std::optional<std::chrono::steady_clock::time_point> lastDrawn_;
  FrameWait frameWait_;
};

// Runs the window until it is closed (or SDL turns SIGINT / SIGTERM into a quit). 0 then; 1 with
// the reason on `errors` when the window or the app could not start or failed while running.
int runWindowApp(const AppOptions& options, std::ostream& errors);

}  // namespace habitaro
