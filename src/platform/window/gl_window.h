#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace habitaro {

class SdlVideo;

struct WindowSettings {
  std::string title = "Habitaro";
  glm::ivec2 size{540, 960};  // in the desktop's units (points), before any high-DPI scale
  bool resizable = true;
  // Swap interval: 1 waits for every vertical blank, 0 does not wait.
  int swapInterval = 1;
};

// A desktop window with an OpenGL ES 3.0 context (SDL2 over EGL), current on the constructing
// thread. Draw into its default framebuffer (bindFramebuffer()) at drawableSize(), then swap().
// Destroy whatever holds GL objects of the context (a FrameRenderer) before the window.
class GlWindow {
 public:
  // Throws WindowError naming SDL's error when no window or no GLES 3 context can be made.
  GlWindow(const SdlVideo& video, const WindowSettings& settings);
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;
  ~GlWindow();

  // In points: what mouse positions are given in.
  glm::ivec2 windowSize() const;
  // As the user resizing the window would; the drawable follows.
  void setSize(glm::ivec2 size);
  // In pixels: what the framebuffer has; larger than windowSize() on a high-DPI display.
  glm::ivec2 drawableSize() const;
  // The display's refresh rate in Hz, or 0 when SDL does not know it.
  int refreshRate() const;
  std::uint32_t id() const;

  // False when the driver refuses the interval (then frames are not paced by the display).
  bool setSwapInterval(int interval);
  int swapInterval() const { return swapInterval_; }
  bool swapIntervalHonoured() const { return swapIntervalHonoured_; }

  void makeCurrent() const;
  void bindFramebuffer() const;
  void swap();
  // GL_RENDERER and GL_VERSION.
  std::string description() const;

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
  int swapInterval_ = 0;
  bool swapIntervalHonoured_ = false;
};

}  // namespace habitaro
