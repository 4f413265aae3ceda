#include "main/window_app.h"

#include <cstdlib>
#include <exception>
#include <random>

#include "main/launch_options.h"
#include "platform/device/gallery_sheet_picker.h"
#include "platform/device/portal_gallery_picker.h"
#include "platform/render/picture_resizer.h"
#include "platform/window/frame_pacing.h"
#include "platform/window/window_error.h"

namespace habitaro {
namespace {

AppLaunch launchFor(const AppOptions& options, glm::ivec2 drawableSize) {
  AppLaunch launch = launchFromOptions(options);
  launch.screen.width = drawableSize.x;
  launch.screen.height = drawableSize.y;
  launch.screen.fullScreen = false;
  launch.dataDir = options.dataDir ? *options.dataDir : desktopDataDirectory();
  launch.steppedClock = false;
  launch.keepLogInMemory = false;
  launch.devices.openUrlsOnDesktop = true;
  launch.devices.scriptedGallery = false;
  launch.devices.logVibrations = true;
  // Each start shows another piece of furniture unless --seed asks for one run again.
  if (!options.seed) launch.settings.turntableSeed = std::random_device{}();
  return launch;
}

// The window shows the last 3D pictures again while nothing in them changed: the UI (the frame
// rate readout, say) may still change every frame.
FrameRendererSettings rendererFor(FrameRendererSettings settings) {
  settings.world.reuseUnchangedFrames = true;
  return settings;
}

WindowSettings windowFor(const AppOptions& options) {
  WindowSettings settings;
  settings.size = {options.screenWidth, options.screenHeight};
  return settings;
}

}  // namespace

AppOptions withWindowDefaults(AppOptions options) {
  if (!options.platformGiven) options.platform = PlatformFlavour::Editor;
  if (!options.screenGiven) {
    options.screenWidth = kDesktopWindowWidth;
    options.screenHeight = kDesktopWindowHeight;
  }
  return options;
}

std::filesystem::path desktopDataDirectory() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    return std::filesystem::path(data) / "habitaro";
  }
  if (const char* home = std::getenv("HOME"); home && *home == '/') {
    return std::filesystem::path(home) / ".local" / "share" / "habitaro";
  }
  return std::filesystem::current_path() / "habitaro-data";
}

WindowApp::WindowApp(const AppOptions& options, const WindowAppSettings& settings)
    : video_(settings.videoDriver),
      window_(video_, windowFor(options)),
      host_(std::make_unique<AppHost>(launchFor(options, window_.drawableSize()))),
      renderer_(std::make_unique<FrameRenderer>(rendererFor(settings.renderer))),
      frameDrawn_(settings.frameDrawn) {
  Scene& scene = host_->scene();
  if (const int hz = window_.refreshRate(); hz > 0) scene.screen().refreshRate = hz;
  // The gallery is the desktop's own file chooser when the desktop offers one (unless a folder
  // was asked for), else a sheet of the folder's pictures; pictures are resized in the window's
  // own context.
  std::unique_ptr<GalleryPicker> chooser =
      options.gallery ? nullptr : PortalGalleryPicker::connect(scene.log());
  if (chooser) {
    scene.setGalleryPicker(std::move(chooser));
  } else {
    const std::filesystem::path gallery =
        options.gallery ? *options.gallery : GallerySheetPicker::defaultFolder();
    scene.setGalleryPicker(std::make_unique<GallerySheetPicker>(scene, gallery));
  }
  scene.setPictureResizer(std::make_unique<GlPictureResizer>(GlPictureResizer::Context::Current));
  // The window walks through the simulated room with the keys and the right mouse button.
  if (const auto& controls = host_->app().arCameraControls) controls->setEnabled(true);
  scene.setRenderer([this](Scene& drawn) { render(drawn); });
  scene.log().info("window: " + video_.driver() + ", " + window_.description());
}

WindowApp::~WindowApp() {
  // The renderer itself goes first of the members (see their order).
  host_->scene().setRenderer({});
}

bool WindowApp::runFrame() {
  const WindowGeometry geometry{window_.windowSize(), window_.drawableSize()};
  Scene& scene = host_->scene();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // What the window showed may be gone (uncovered, shown again, resized): draw it anew.
    if (event.type == SDL_WINDOWEVENT && event.window.event != SDL_WINDOWEVENT_MOVED &&
        event.window.event != SDL_WINDOWEVENT_ENTER &&
        event.window.event != SDL_WINDOWEVENT_LEAVE) {
      renderer_->invalidate();
    }
    input_.handle(event, geometry, scene);
  }
  if (input_.closeRequested()) return false;

  const glm::ivec2 drawable = window_.drawableSize();
  scene.screen().width = drawable.x;
  scene.screen().height = drawable.y;
  if (scene.screen().vSyncCount != window_.swapInterval()) {
    window_.setSwapInterval(scene.screen().vSyncCount);
  }
  drawn_ = false;
  scene.runFrame();
  // A frame that would show what the window shows already is neither drawn nor swapped.
  if (drawn_) window_.swap();
  pace();
  return true;
}

void WindowApp::run() {
  while (runFrame()) {
  }
}

void WindowApp::render(Scene& scene) {
  const glm::ivec2 drawable = window_.drawableSize();
  // The window's own framebuffer is 0 (GlWindow::bindFramebuffer).
  const auto now = std::chrono::steady_clock::now();
  const bool soon =
      lastDrawn_ && now - *lastDrawn_ < std::chrono::duration<double>(1.0 / kWorldOnlyFrameRate);
  drawn_ = renderer_->renderFrameIfChanged(
      scene, {0, drawable.x, drawable.y},
      soon ? FrameRenderer::WorldOnlyChange::Hold : FrameRenderer::WorldOnlyChange::Draw);
  if (drawn_) lastDrawn_ = now;
  if (drawn_ && frameDrawn_) frameDrawn_(*renderer_);
}

void WindowApp::pace() {
  const Screen& screen = host_->scene().screen();
  // Without a swap the display paced nothing: the frame takes its period by the clock, asleep,
  // since no frame start is seen.
  const bool displayPaced = drawn_ && window_.swapIntervalHonoured();
  frameWait_.wait(framePeriod(screen, displayPaced).value_or(swapFloorPeriod(screen)),
                  drawn_ ? FrameWait::Precision::Spin : FrameWait::Precision::SleepOnly);
}

int runWindowApp(const AppOptions& options, std::ostream& errors) {
  std::unique_ptr<WindowApp> app;
  try {
    app = std::make_unique<WindowApp>(options);
  } catch (const WindowError& failure) {
    errors << "habitaro: cannot open the window: " << failure.what() << '\n';
    return 1;
  } catch (const std::exception& failure) {
    errors << "habitaro: cannot start the app: " << failure.what() << '\n';
    return 1;
  }
  try {
    app->run();
  } catch (const std::exception& failure) {
    errors << "habitaro: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace habitaro
