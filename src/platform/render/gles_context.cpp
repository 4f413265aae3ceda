/*
 * Builds an EGL context without a window by trying up to two routes and keeping the first that
 * reports an OpenGL ES 3 version. tryCreate makes the EGL calls in the order they depend on each
 * other and holds the handles in an Attempt, whose destructor releases a failed try's context and
 * surface before the next try begins. Success hands them to the members, which the destructor
 * releases. Each failed try leaves a text, and the constructor joins these into the one exception
 * it throws.
 */
#include "platform/render/gles_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <string_view>

#include "platform/render/gles_error.h"

namespace habitaro {

namespace {

// Compares whole space-separated words, so a name that is only the start of a longer extension
// does not match. With "A B" the first turn compares "A" and drops two characters, the second
// compares "B" and stops at npos. A null list counts as empty.
bool hasExtension(const char* list, std::string_view name) {
  if (!list) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t end = rest.find(' ');
    if (rest.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// eglGetError reports the latest EGL call on this thread and resets the error, so call this
// straight after the failing step, before any other EGL call.
std::string failed(const char* step) {
  return std::string(step) + ": " + eglErrorName(eglGetError());
}

// What one attempt made so far; destroyed again unless the attempt succeeds.
struct Attempt {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  bool keep = false;

  ~Attempt() {
    if (keep || display == EGL_NO_DISPLAY) return;
    // EGL puts off destroying a context or surface that is still current, so they are unbound
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
  }
};

}  // namespace

GlesContext::GlesContext() : GlesContext(Options{}) {}

GlesContext::GlesContext(const Options& options) {
  std::string failures;
  if (options.trySurfaceless) {
    std::string failure;
    if (tryCreate(Kind::Surfaceless, options, failure)) return;
    failures += "surfaceless: " + failure;
  }
  if (options.tryPbuffer) {
    std::string failure;
    if (tryCreate(Kind::Pbuffer, options, failure)) return;
    failures += (failures.empty() ? "" : "; ") + std::string("pbuffer: ") + failure;
  }
  if (failures.empty()) failures = "no way of creating a context was allowed";
  throw GlesError("cannot create an OpenGL ES 3." + std::to_string(options.minorVersion) +
                  " context (" + failures + ")");
}

bool GlesContext::tryCreate(Kind kind, const Options& options, std::string& failure) {
  Attempt attempt;
  if (kind == Kind::Surfaceless) {
    // Client extensions are asked for with no display; EGL returns null where it cannot list them,
    // which counts as not available.
    if (!hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS),
                      "EGL_MESA_platform_surfaceless")) {
      failure = "EGL_MESA_platform_surfaceless is not available";
      return false;
    }
    attempt.display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  } else {
    attempt.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  }
  if (attempt.display == EGL_NO_DISPLAY) {
    failure = failed("no EGL display");
    return false;
  }
  EGLint major = 0;
  EGLint minor = 0;
  if (!eglInitialize(attempt.display, &major, &minor)) {
    failure = failed("eglInitialize");
    // eglMakeCurrent needs an initialised display, so clearing it makes the Attempt destructor do
    // nothing.
    attempt.display = EGL_NO_DISPLAY;
    return false;
  }
  // Display extensions can be read only once the display is initialised. Without this one,
  // eglMakeCurrent may refuse a context that has no surface.
  if (kind == Kind::Surfaceless && !hasExtension(eglQueryString(attempt.display, EGL_EXTENSIONS),
                                                 "EGL_KHR_surfaceless_context")) {
    failure = "EGL_KHR_surfaceless_context is not available";
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    failure = failed("eglBindAPI(EGL_OPENGL_ES_API)");
    return false;
  }

  // The surface type is a mask: 0 asks for nothing, which is all a surfaceless context needs.
  const EGLint surfaceType = kind == Kind::Pbuffer ? EGL_PBUFFER_BIT : 0;
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES3_BIT,
                                     EGL_SURFACE_TYPE,
                                     surfaceType,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  if (!eglChooseConfig(attempt.display, configAttributes, &config, 1, &configCount)) {
    failure = failed("eglChooseConfig");
    return false;
  }
  // Finding no match is not an EGL error: the call succeeds with a count of 0, so eglGetError
  // would have nothing to tell.
  if (configCount == 0) {
    failure = "no EGL config with OpenGL ES 3 and RGBA8";
    return false;
  }

  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION,
                                      options.minorVersion, EGL_NONE};
  attempt.context = eglCreateContext(attempt.display, config, EGL_NO_CONTEXT, contextAttributes);
  if (attempt.context == EGL_NO_CONTEXT) {
    failure = failed("eglCreateContext");
    return false;
  }
  if (kind == Kind::Pbuffer) {
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    attempt.surface = eglCreatePbufferSurface(attempt.display, config, surfaceAttributes);
    if (attempt.surface == EGL_NO_SURFACE) {
      failure = failed("eglCreatePbufferSurface");
      return false;
    }
  }
  if (!eglMakeCurrent(attempt.display, attempt.surface, attempt.surface, attempt.context)) {
    failure = failed("eglMakeCurrent");
    return false;
  }
  // glGetString needs a current context, so the version can be checked only now.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!isGles3Version(version)) {
    failure = std::string("the context is ") + (version ? version : "of no known version");
    return false;
  }

  // From here the members own the handles. They are written only on success, so a failed route
  // leaves them untouched for the next.
  attempt.keep = true;
  display_ = attempt.display;
  context_ = attempt.context;
  surface_ = attempt.surface;
  kind_ = kind;
  return true;
}

GlesContext::~GlesContext() {
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
  eglDestroyContext(display_, context_);
  eglReleaseThread();
}

// A context can be current on one thread at a time, so this throws while another thread still has
// it current.
void GlesContext::makeCurrent() const {
  const auto surface = static_cast<EGLSurface>(surface_);
  if (!eglMakeCurrent(display_, surface, surface, context_)) {
    throw GlesError(failed("eglMakeCurrent"));
  }
}

// Reads from whichever context is current, so make this one current first.
std::string GlesContext::description() const {
  return glRendererAndVersion();
}

}  // namespace habitaro
