// The app's real desktop window on a virtual X display (Xvfb): the camera view and the viewer as
// the window's own framebuffer shows them, read back before each swap. The window's surface is
// whatever config the display's GL picks, through GLX or EGL, and differs with the display's depth
// (Mesa's software GL gives one without alpha at 24 bits, with alpha at 16), unlike the RGBA8
// targets of the headless runs.

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "golden/golden_image.h"
#include "main/virtual_display.h"
#include "main/window_app.h"
#include "platform/render/framebuffer_readback.h"
#include "platform/temporary_directory.h"
#include "platform/window/driver_pin.h"
#include "platform/world/box_collider.h"
#include "support/sample_models.h"

namespace habitaro {
namespace {

// An environment variable set for the test's length.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    setenv(name_.c_str(), value.c_str(), 1);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The hint that makes SDL's X11 driver make its GL contexts through EGL instead of GLX.
class ScopedEglHint {
 public:
  explicit ScopedEglHint(bool egl) { SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, egl ? "1" : "0"); }
  ScopedEglHint(const ScopedEglHint&) = delete;
  ScopedEglHint& operator=(const ScopedEglHint&) = delete;
  ~ScopedEglHint() { SDL_ResetHint(SDL_HINT_VIDEO_X11_FORCE_EGL); }
};

// SDL loads the X libraries and GL itself and unloads them when its video ends; what they still
// held then shows up to LeakSanitizer as leaked, from code no longer mapped. Loaded here first and
// never unloaded, they stay until the test process ends, and so does Mesa's driver, through an EGL
// context kept as the offscreen window's tests keep it, but not current: GLX refuses a thread
// that has another context current.
class LibraryPin {
 public:
  LibraryPin() {
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    for (const char* name :
         {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXfixes.so.3",
          "libXinerama.so.1", "libXrandr.so.2", "libXss.so.1", "libxkbcommon.so.0", "libGL.so.1",
          "libGLX.so.0", "libGLX_mesa.so.0", "libEGL.so.1"})
      dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }

 private:
  window_test::DriverPin driver_;
};

struct Rgb {
  int r, g, b;
};

Rgb at(const Texture& frame, int x, int topDownY) {
  const std::size_t i =
      (static_cast<std::size_t>(frame.height - 1 - topDownY) * frame.width + x) * 4;
  return {frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
}

// What a region of the frame (fractions of its size, y from the top) holds.
struct RegionFigures {
  double litShare = 0.0;    // of the pixels brighter than near-black
  std::size_t colours = 0;  // distinct colours at 4 bits a channel
  double shareLike = 0.0;   // of the pixels that pass `like`
};

RegionFigures measure(
    const Texture& frame, float left, float top, float right, float bottom,
    const std::function<bool(Rgb)>& like = [](Rgb) { return false; }) {
  std::set<int> colours;
  int lit = 0, liked = 0, count = 0;
  for (int y = static_cast<int>(top * frame.height); y < static_cast<int>(bottom * frame.height);
       y += 2) {
    for (int x = static_cast<int>(left * frame.width); x < static_cast<int>(right * frame.width);
         x += 2) {
      const Rgb c = at(frame, x, y);
      ++count;
      if (c.r + c.g + c.b > 60) ++lit;
      if (like(c)) ++liked;
      colours.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
    }
  }
  if (count == 0) return {};
  return {static_cast<double>(lit) / count, colours.size(), static_cast<double>(liked) / count};
}

struct SurfaceCase {
  const char* name;
  int depth;  // of the virtual display's screen
  bool egl;   // SDL makes the context through EGL, else GLX
};

void PrintTo(const SurfaceCase& surface, std::ostream* out) {
  *out << surface.name;
}

class WindowOnDisplayTest : public ::testing::TestWithParam<SurfaceCase> {
 protected:
  void SetUp() override {
    xvfb = window_test::findXvfb();
    if (!xvfb) GTEST_SKIP() << "no Xvfb on PATH (scripts/install-deps installs it)";
    options.dataDir = data.path();
    options.endpoint = "http://127.0.0.1:9/graphql";  // nothing listens: no request gets far
    options = withWindowDefaults(options);
    settings.videoDriver = "x11";
    settings.frameDrawn = [this](FrameRenderer& renderer) {
      if (glGetError() != GL_NO_ERROR) ++framesWithGlErrors;
      lastFrame = renderer.readPixels();
    };
  }

  // Frames until `done` holds for the last frame drawn, for up to `limit` of wall time (a loaded
  // machine draws slowly); false if it never did.
  bool runUntil(WindowApp& app, const std::function<bool(const Texture&)>& done,
                std::chrono::seconds limit = std::chrono::seconds(90)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      lastFrame.reset();
      if (!app.runFrame()) return false;
      if (lastFrame && done(*lastFrame)) return true;
    }
    return false;
  }

  // Frames until the window has drawn nothing new for `quietFrames` in a row, for up to `limit`
  // of wall time; the last frame drawn, or none if the window never settled.
  std::optional<Texture> runUntilStill(WindowApp& app, int quietFrames = 40,
                                       std::chrono::seconds limit = std::chrono::seconds(90)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::optional<Texture> still;
    int quiet = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      lastFrame.reset();
      if (!app.runFrame()) return std::nullopt;
      if (lastFrame) {
        still = std::move(lastFrame);
        quiet = 0;
      } else if (still && ++quiet >= quietFrames) {
        lastFrame = still;
        return still;
      }
    }
    return std::nullopt;
  }

  // The frame beside the test's output for a look at what failed.
  std::string keep(const std::string& what) {
    if (!lastFrame) return "no frame was drawn";
    const std::filesystem::path file =
        std::filesystem::current_path() / ("window-" + what + "-" + GetParam().name + ".png");
    return writePngFile(*lastFrame, file) ? "the last frame is in " + file.string()
                                          : "the last frame could not be written";
  }

  LibraryPin libraries;
  std::optional<std::filesystem::path> xvfb;
  TemporaryDirectory data;
  AppOptions options;
  WindowAppSettings settings;
  std::optional<Texture> lastFrame;
  int framesWithGlErrors = 0;
};

TEST_P(WindowOnDisplayTest, TheCameraViewShowsTheRoomAndTheViewerTheModel) {
  window_test::VirtualDisplay display(*xvfb, GetParam().depth);
  ASSERT_TRUE(display.started()) << display.error();
  ScopedVariable displayVariable("DISPLAY", display.name());
  // No session bus: SDL (for its input methods and the screen saver) and the gallery's portal find
  // none at once, instead of the desktop's, or one launched on the virtual display.
  ScopedVariable busVariable("DBUS_SESSION_BUS_ADDRESS",
                             "unix:path=" + (data.path() / "no-bus").string());
  ScopedEglHint eglHint(GetParam().egl);
  WindowApp app(options, settings);
  ASSERT_TRUE(app.runFrame());

  // The camera view: the middle of the window is the furnished room (floor, walls, furniture
  // in many colours), not the black a lost 3D view leaves.
  app.host().app().uiManager->SwitchBackAndToAr(false);
  const auto roomShown = [](const Texture& frame) {
    const RegionFigures middle = measure(frame, 0.1f, 0.3f, 0.9f, 0.7f);
    return middle.litShare > 0.9 && middle.colours >= 24;
  };
  EXPECT_TRUE(runUntil(app, roomShown)) << keep("camera-view");
  // Settled, the window's picture is the golden's, on every surface: the frame rate readout, which
  // never settles, and the scanning hint, which goes by the clock, hidden.
  const golden::GoldenStore goldens = golden::GoldenStore::fromEnvironment();
  UIManager& shell = *app.host().app().uiManager;
  if (shell.fpsCounter) shell.fpsCounter->gameObject().setActive(false);
  if (GameObject* hint = app.scene().findByName("scanninAnimation")) hint->setActive(false);
  const std::optional<Texture> room = runUntilStill(app);
  ASSERT_TRUE(room) << "the camera view never settled";
  EXPECT_TRUE(goldens.check("window-camera-view", *room));

  // Back to the pages, then the viewer with a red box: red where the model stands in the middle,
  // the studio's backdrop (lit, not red) near the top.
  app.host().app().uiManager->SwitchBackAndToAr(true);
  ASSERT_TRUE(app.runFrame());
  GameObject& model = app.scene().createObject("RedBox");
  model.setActive(false);
  auto& renderer = model.addComponent<MeshRenderer>();
  renderer.mesh = sample_models::box({0.5f, 0.5f, 0.5f});
  renderer.sharedMaterials = {
      sample_models::plainMaterial("red", {0.9f, 0.05f, 0.05f, 1.0f}, 0.0f, 0.6f)};
  model.addComponent<BoxCollider>();
  app.host().app().uiManager->GoToVrScene();
  ASSERT_TRUE(app.host().app().myArApi->PrepareNewObjectToThrowItToArScene(&model));
  const auto isRed = [](Rgb c) { return c.r > 60 && c.r > 2 * c.g && c.r > 2 * c.b; };
  const auto modelShown = [&](const Texture& frame) {
    const RegionFigures centre = measure(frame, 0.45f, 0.45f, 0.55f, 0.55f, isRed);
    const RegionFigures backdrop = measure(frame, 0.05f, 0.1f, 0.95f, 0.15f, isRed);
    return centre.shareLike > 0.9 && backdrop.litShare > 0.9 && backdrop.shareLike < 0.01;
  };
  EXPECT_TRUE(runUntil(app, modelShown)) << keep("viewer");
  const std::optional<Texture> viewer = runUntilStill(app);
  ASSERT_TRUE(viewer) << "the viewer never settled";
  // The viewer's fitting stops anywhere within 0.012 % of the camera's distance, at a frame that
  // the real clock's frame times pick, so the box's edges land up to about a tenth of a pixel
  // apart from run to run: some 30 to 200 edge pixels of the 518,400 then differ by up to 45 (the
  // most in the slower sanitizer build). A model a pixel off still moves far more (over 1 % of the
  // frame).
  golden::GoldenStore viewerGoldens = goldens;
  viewerGoldens.tolerance.changedFraction = 0.002;
  EXPECT_TRUE(viewerGoldens.check("window-viewer", *viewer));
  EXPECT_EQ(framesWithGlErrors, 0);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, WindowOnDisplayTest,
                         ::testing::Values(SurfaceCase{"Glx24Bit", 24, false},
                                           SurfaceCase{"Egl24Bit", 24, true},
                                           SurfaceCase{"Glx16Bit", 16, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace habitaro
