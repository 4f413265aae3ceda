#include "main/window_app.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ar/simulated_ar_backend.h"
#include "platform/temporary_directory.h"
#include "platform/ui/canvas.h"
#include "platform/window/driver_pin.h"
#include "platform/world/camera.h"

namespace habitaro {
namespace {

// The whole app in a window of SDL's offscreen driver (a real GLES context, no display).
class WindowAppTest : public ::testing::Test {
 protected:
  WindowAppTest() {
    options.dataDir = data.path();
    options.endpoint = "http://127.0.0.1:9/graphql";  // nothing listens: no request gets far
    options = withWindowDefaults(options);
    settings.videoDriver = "offscreen";
  }

  static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

  window_test::DriverPin pin;
  TemporaryDirectory data;
  AppOptions options;
  WindowAppSettings settings;
};

TEST_F(WindowAppTest, DrawsTheAppIntoAWindowWhoseSizeTheScreenFollows) {
  WindowApp app(options, settings);
  EXPECT_EQ(app.scene().platform(), PlatformFlavour::Editor);
  EXPECT_EQ(app.host().steppedClock(), nullptr);  // real time
  // Frames that would show what the window shows already are not drawn (their UI figures are
  // empty): the first one is.
  int quads = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(app.runFrame());
    quads = std::max(quads, app.renderer().stats().quads);
  }
  EXPECT_EQ(app.scene().screen().width, 540);
  EXPECT_EQ(app.scene().screen().height, 960);
  EXPECT_GT(quads, 0);
  EXPECT_GT(app.scene().time().time, 0.0);
  // A window runs for hours: nothing of its log piles up in memory.
  app.scene().log().info("a line");
  EXPECT_TRUE(app.host().memoryLog().entries().empty());

  // What the app drew is in the window's framebuffer, and it is not all one colour.
  const auto pixels = app.renderer().readPixels();
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 540);
  EXPECT_EQ(pixels->height, 960);
  bool varied = false;
  for (std::size_t i = 4; i < pixels->rgba.size() && !varied; ++i)
    varied = pixels->rgba[i] != pixels->rgba[i % 4];
  EXPECT_TRUE(varied);

  const Canvas* canvas = app.scene().root(0).getComponentInChildren<Canvas>();
  for (std::size_t i = 1; !canvas && i < app.scene().rootCount(); ++i)
    canvas = app.scene().root(i).getComponentInChildren<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);  // half of the 1080x1920 reference

  app.window().setSize({720, 960});
  ASSERT_TRUE(app.runFrame());
  EXPECT_EQ(app.scene().screen().width, 720);
  EXPECT_EQ(app.scene().screen().height, 960);
  EXPECT_EQ(app.renderer().readPixels()->width, 720);
  // Wider than a phone: the app stays a portrait column in the middle of the window.
  EXPECT_EQ(canvas->screenArea(), (Rect{{90.0f, 0.0f}, {630.0f, 960.0f}}));
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
}

TEST_F(WindowAppTest, LogOptionWritesTheWindowsLogToItsFile) {
  options.logFile = data.path() / "window.jsonl";
  {
    WindowApp app(options, settings);
    ASSERT_TRUE(app.runFrame());
    // The desktop has no motor: a vibration is a log line.
    app.scene().vibration().vibrate(40);
  }
  std::ifstream file(*options.logFile);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find(R"({"level":"info","text":"window: offscreen)"), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find(R"({"level":"info","text":"Vibration: 40 ms")"), std::string::npos)
      << text.str();
}

TEST_F(WindowAppTest, QueuedMouseEventsReachTheSceneFlippedAndClosingEndsTheLoop) {
  options.platform = PlatformFlavour::Android;
  WindowApp app(options, settings);
  ASSERT_TRUE(app.runFrame());

  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = 100;
  press.button.y = 900;
  push(press);
  ASSERT_TRUE(app.runFrame());
  ASSERT_EQ(app.scene().input().touchCount(), 1);
  EXPECT_EQ(app.scene().input().touch(0).position, glm::vec2(100.5f, 59.5f));

  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = app.window().id();
  push(close);
  const auto frames = app.scene().time().frameCount;
  EXPECT_FALSE(app.runFrame());
  EXPECT_EQ(app.scene().time().frameCount, frames);
}

// A 3D view that moves under a still UI is drawn at most kWorldOnlyFrameRate times a second,
// and its last move is shown however the frames fell.
TEST_F(WindowAppTest, FramesThatMoveOnlyThe3DViewAreSpacedOutAndTheLastMoveIsShown) {
  using Clock = std::chrono::steady_clock;
  bool drawn = false;
  settings.frameDrawn = [&](FrameRenderer&) { drawn = true; };
  WindowApp app(options, settings);
  const auto frame = [&] {
    drawn = false;
    EXPECT_TRUE(app.runFrame());
    return drawn;
  };
  for (int i = 0; i < 10; ++i)
    frame();
  GameObject& cameraObject = app.scene().createObject("Camera");
  cameraObject.addComponent<Camera>().clear = Camera::Clear::DepthOnly;
  frame();

  // When each drawn frame began: the window judges the time since the last drawn one as the
  // frame is drawn, a frame's own update later.
  std::vector<Clock::time_point> drawnAt;
  bool lastMoveDrawn = false;
  for (int i = 1; i <= 40; ++i) {
    cameraObject.transform().setLocalPosition({0.0f, 0.0f, -0.01f * static_cast<float>(i)});
    const Clock::time_point start = Clock::now();
    lastMoveDrawn = frame();
    if (lastMoveDrawn) drawnAt.push_back(start);
  }
  const std::chrono::duration<double> shortest(1.0 / kWorldOnlyFrameRate - 0.003);
  for (std::size_t i = 1; i < drawnAt.size(); ++i)
    EXPECT_GE(drawnAt[i] - drawnAt[i - 1], shortest) << "frames " << i - 1 << " and " << i;
  EXPECT_GE(drawnAt.size(), 5u);  // held back, not stopped
  EXPECT_LT(drawnAt.size(), 40u);

  // Still again: the last move is drawn by the next frame if its own was held, then nothing.
  EXPECT_NE(frame(), lastMoveDrawn);
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(frame());
}

TEST_F(WindowAppTest, KeysAndTheRightButtonMoveTheSimulatedCameraInTheCameraViewOnly) {
  WindowApp app(options, settings);
  ASSERT_TRUE(app.runFrame());
  auto& ar = dynamic_cast<SimulatedArBackend&>(app.scene().ar());
  const glm::vec3 start = ar.cameraPosition();
  SDL_Event walk{};
  walk.type = SDL_KEYDOWN;
  walk.key.state = SDL_PRESSED;
  walk.key.keysym.sym = SDLK_w;
  push(walk);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(app.runFrame());
  EXPECT_EQ(ar.cameraPosition(), start);  // the pages are showing

  app.host().app().uiManager->ArSessionObject->setActive(true);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(app.runFrame());
  // Looking along +z at the start: W walks that way, level.
  EXPECT_GT(ar.cameraPosition().z, start.z);
  EXPECT_FLOAT_EQ(ar.cameraPosition().y, start.y);

  const float yaw = ar.cameraYaw();
  SDL_Event turn{};
  turn.type = SDL_MOUSEBUTTONDOWN;
  turn.button.button = SDL_BUTTON_RIGHT;
  turn.button.state = SDL_PRESSED;
  turn.button.x = 100;
  turn.button.y = 500;
  push(turn);
  ASSERT_TRUE(app.runFrame());
  SDL_Event drag{};
  drag.type = SDL_MOUSEMOTION;
  drag.motion.x = 300;
  drag.motion.y = 500;
  push(drag);
  ASSERT_TRUE(app.runFrame());
  // A drag to the right turns the camera to the screen's right, toward -x.
  EXPECT_LT(ar.cameraYaw(), yaw - 10.0f);
}

// The window fills in only what the command line left out.
TEST(WindowDefaultsTest, KeepThePlatformAndScreenTheCommandLineGave) {
  struct Case {
    std::vector<const char*> arguments;
    PlatformFlavour platform;
    int width;
    int height;
  };
  for (const Case& c : {Case{{}, PlatformFlavour::Editor, 540, 960},
                        Case{{"--platform", "android"}, PlatformFlavour::Android, 540, 960},
                        Case{{"--screen", "720x1280"}, PlatformFlavour::Editor, 720, 1280},
                        Case{{"--platform", "android", "--screen", "1080x1920"},
                             PlatformFlavour::Android,
                             1080,
                             1920}}) {
    std::vector<const char*> argv{"habitaro"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::string error;
    const std::optional<AppOptions> parsed =
        parseAppOptions(static_cast<int>(argv.size()), argv.data(), &error);
    ASSERT_TRUE(parsed) << error;
    const AppOptions options = withWindowDefaults(*parsed);
    EXPECT_EQ(options.platform, c.platform);
    EXPECT_EQ(options.screenWidth, c.width);
    EXPECT_EQ(options.screenHeight, c.height);
  }
}

}  // namespace
}  // namespace habitaro
