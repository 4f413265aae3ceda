/*
 * Opens an SDL window with an OpenGL ES 3 context and wraps the calls made on the pair. The
 * constructor does it all in a fixed order: attributes, window, context, version check, swap
 * interval. A failure up to the version check throws WindowError, whereas a refused swap interval
 * is only recorded. Both handles live in one Handles object, which the other methods reach through
 * handles_.
 */
#include "platform/window/gl_window.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include "platform/render/gles_error.h"
#include "platform/window/window_error.h"

namespace habitaro {
namespace {

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

// SDL keeps only its latest error message, so call this right after the failing call, before
// another SDL call can replace it.
std::string sdlFailure(const std::string& what) {
  return what + ": " + SDL_GetError();
}

}  // namespace

struct GlWindow::Handles {
  std::unique_ptr<SDL_Window, WindowDeleter> window;
  SDL_GLContext context = nullptr;

  // The body runs before the members are destroyed, so the context goes while its window still
  // exists. When the GlWindow constructor throws, handles_ is already built, and this cleans up
  // whatever was made by then.
  ~Handles() {
    if (context) SDL_GL_DeleteContext(context);
  }
};

GlWindow::GlWindow(const SdlVideo& /*video*/, const WindowSettings& settings)
    : handles_(std::make_unique<Handles>()) {
  // The attributes apply to the next window and context made; set them every time.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  handles_->window.reset(SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, settings.size.x, settings.size.y,
                                          flags));
  if (!handles_->window) throw WindowError(sdlFailure("cannot open a window"));
  handles_->context = SDL_GL_CreateContext(handles_->window.get());
  if (!handles_->context) {
    throw WindowError(sdlFailure("cannot make an OpenGL ES 3.0 context for the window"));
  }
  // glGetString and the swap interval both act on the context current on this thread.
  makeCurrent();
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // A driver may hand out another version than the one requested, so the context is checked by
  // what it reports.
  if (!isGles3Version(version)) {
    throw WindowError(std::string("the window's context is not OpenGL ES 3: ") +
                      (version ? version : "no version"));
  }
  setSwapInterval(settings.swapInterval);
}

// Defined here, where Handles is complete, because the unique_ptr must be able to delete it.
GlWindow::~GlWindow() = default;

glm::ivec2 GlWindow::windowSize() const {
  glm::ivec2 size(0);
  SDL_GetWindowSize(handles_->window.get(), &size.x, &size.y);
  return size;
}

void GlWindow::setSize(glm::ivec2 size) {
  SDL_SetWindowSize(handles_->window.get(), size.x, size.y);
}

// Size in pixels, for the GL viewport. On a high-DPI display it can exceed windowSize: a window of
// 800 by 600 at scale 2 may have 1600 by 1200 pixels.
glm::ivec2 GlWindow::drawableSize() const {
  glm::ivec2 size(0);
  SDL_GL_GetDrawableSize(handles_->window.get(), &size.x, &size.y);
  return size;
}

// Returns 0 when the display or its mode cannot be read; SDL also reports 0 for an unspecified
// rate. Callers must not divide by it unchecked.
int GlWindow::refreshRate() const {
  const int display = SDL_GetWindowDisplayIndex(handles_->window.get());
  SDL_DisplayMode mode{};
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

std::uint32_t GlWindow::id() const {
  return SDL_GetWindowID(handles_->window.get());
}

// Remembers the requested interval even when the driver refuses it, and whether it was accepted
// separately. Needs this window's context to be current.
bool GlWindow::setSwapInterval(int interval) {
  swapInterval_ = interval;
  swapIntervalHonoured_ = SDL_GL_SetSwapInterval(interval) == 0;
  return swapIntervalHonoured_;
}

void GlWindow::makeCurrent() const {
  if (SDL_GL_MakeCurrent(handles_->window.get(), handles_->context) != 0) {
    throw WindowError(sdlFailure("cannot make the window's context current"));
  }
}

void GlWindow::bindFramebuffer() const {
  // Framebuffer 0 is the window's own surface, the one that swap presents.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlWindow::swap() {
  SDL_GL_SwapWindow(handles_->window.get());
}

std::string GlWindow::description() const {
  return glRendererAndVersion();
}

}  // namespace habitaro
