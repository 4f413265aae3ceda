/*
 * Runs the SDL video layer and the GL window on a driver that needs no display. The tests that
 * open a window create a DriverPin, then the SdlVideo, then the GlWindow that takes it, and scope
 * exit destroys them in reverse, so the window goes before the video it was opened on. The last
 * test takes the failure path, where starting video throws.
 */
#include "platform/window/gl_window.h"

#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/window/driver_pin.h"
#include "platform/window/sdl_video.h"
#include "platform/window/window_error.h"

namespace habitaro {
namespace {

// SDL's offscreen driver makes real windows with EGL contexts on no display.
TEST(GlWindowTest, OpensAGles3WindowWhoseDrawableFollowsItsSize) {
  window_test::DriverPin pin;
  SdlVideo video("offscreen");
  EXPECT_EQ(video.driver(), "offscreen");
  GlWindow window(video, WindowSettings{});
  EXPECT_NE(window.description().find("OpenGL ES 3"), std::string::npos) << window.description();
  EXPECT_EQ(window.windowSize(), glm::ivec2(540, 960));
  EXPECT_EQ(window.drawableSize(), glm::ivec2(540, 960));
  EXPECT_EQ(window.swapInterval(), 1);

  // Drawing goes into the window's own framebuffer.
  window.bindFramebuffer();
  glViewport(0, 0, 540, 960);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Reads the far corner of the 540x960 buffer, so green there shows that drawing covers the full
  // size.
  std::array<std::uint8_t, 4> pixel{};
  glReadPixels(539, 959, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  window.swap();

  window.setSize({600, 1000});
  EXPECT_EQ(window.drawableSize(), glm::ivec2(600, 1000));
}

TEST(GlWindowTest, VideoCanStartAgainAfterItWasShutDown) {
  window_test::DriverPin pin;
  // Window and video are both destroyed at the end of a pass, so the second pass has to start SDL
  // video afresh.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    SdlVideo video("offscreen");
    GlWindow window(video, WindowSettings{"again", {100, 200}, false, 0});
    EXPECT_EQ(window.drawableSize(), glm::ivec2(100, 200));
  }
}

TEST(GlWindowTest, NoUsableDriverNamesEachAttemptAndSdlsError) {
  try {
    SdlVideo video("no-such-driver,nor-this-one");
    // Reached only if nothing was thrown; the driver's name then tells which entry was accepted.
    FAIL() << "started " << video.driver();
  } catch (const WindowError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("no display"), std::string::npos) << message;
    EXPECT_NE(message.find("no-such-driver: no-such-driver not available"), std::string::npos)
        << message;
    EXPECT_NE(message.find("; nor-this-one: "), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace habitaro
