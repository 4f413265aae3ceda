#pragma once

#include <string>

namespace habitaro {

// An OpenGL ES 3 context that draws into no window, for headless runs and tests. It tries Mesa's
// surfaceless platform first (no display server needed) and falls back to a 1x1 pbuffer on the
// default EGL display. The context is current on the constructing thread from then on; draw into
// an OffscreenTarget, whose framebuffer has the screen's size.
//
// A window (SDL2 with a GLES 3 context) is a different context owner: the renderer only draws into
// whatever context and framebuffer are current, so it works the same in both.
//
// The EGL display is shared by every context of the process, so it is not terminated when a
// context goes; the context and its surface are destroyed.
class GlesContext {
 public:
  enum class Kind { Surfaceless, Pbuffer };

  struct Options {
    int minorVersion = 0;  // OpenGL ES 3.minorVersion at least
    bool trySurfaceless = true;
    bool tryPbuffer = true;
  };

  // Throws GlesError naming each attempt and its EGL error when no context could be made.
  GlesContext();
  explicit GlesContext(const Options& options);
  GlesContext(const GlesContext&) = delete;
  GlesContext& operator=(const GlesContext&) = delete;
  ~GlesContext();

  // Makes this context current on the calling thread (after another context was).
  void makeCurrent() const;
  Kind kind() const { return kind_; }
  // GL_RENDERER and GL_VERSION, e.g. "llvmpipe (LLVM 15.0.6, 256 bits), OpenGL ES 3.2 Mesa 22.3.6".
  std::string description() const;

 private:
  bool tryCreate(Kind kind, const Options& options, std::string& failure);

  void* display_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;
  Kind kind_ = Kind::Surfaceless;
};

}  // namespace habitaro
