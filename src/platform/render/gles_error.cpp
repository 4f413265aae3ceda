/*
 * Turns EGL and GL error codes into readable text and reads the current context's version strings.
 * Both error functions pick a name by switch and hand it to withCode, which adds the hex value or,
 * without a name, gives the hex value alone. The GL string functions serve GlesContext, which
 * checks the version while creating a context and reports it in description().
 */
#include "platform/render/gles_error.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <string_view>

namespace habitaro {

namespace {

// Four digits are the least, not the most: 0 becomes 0x0000, and the longest 32-bit result,
// 0xFFFFFFFF, still fits the 16 bytes.
std::string withCode(const char* name, unsigned code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%04X", code);
  return name ? std::string(name) + " (" + hex + ")" : std::string(hex);
}

}  // namespace

std::string eglErrorName(int error) {
  const char* name = nullptr;
  switch (error) {
    case EGL_SUCCESS:
      name = "EGL_SUCCESS";
      break;
    case EGL_NOT_INITIALIZED:
      name = "EGL_NOT_INITIALIZED";
      break;
    case EGL_BAD_ACCESS:
      name = "EGL_BAD_ACCESS";
      break;
    case EGL_BAD_ALLOC:
      name = "EGL_BAD_ALLOC";
      break;
    case EGL_BAD_ATTRIBUTE:
      name = "EGL_BAD_ATTRIBUTE";
      break;
    case EGL_BAD_CONFIG:
      name = "EGL_BAD_CONFIG";
      break;
    case EGL_BAD_CONTEXT:
      name = "EGL_BAD_CONTEXT";
      break;
    case EGL_BAD_CURRENT_SURFACE:
      name = "EGL_BAD_CURRENT_SURFACE";
      break;
    case EGL_BAD_DISPLAY:
      name = "EGL_BAD_DISPLAY";
      break;
    case EGL_BAD_MATCH:
      name = "EGL_BAD_MATCH";
      break;
    case EGL_BAD_NATIVE_PIXMAP:
      name = "EGL_BAD_NATIVE_PIXMAP";
      break;
    case EGL_BAD_NATIVE_WINDOW:
      name = "EGL_BAD_NATIVE_WINDOW";
      break;
    case EGL_BAD_PARAMETER:
      name = "EGL_BAD_PARAMETER";
      break;
    case EGL_BAD_SURFACE:
      name = "EGL_BAD_SURFACE";
      break;
    case EGL_CONTEXT_LOST:
      name = "EGL_CONTEXT_LOST";
      break;
    default:
      break;
  }
  return withCode(name, static_cast<unsigned>(error));
}

std::string glErrorName(unsigned error) {
  const char* name = nullptr;
  switch (error) {
    case GL_NO_ERROR:
      name = "GL_NO_ERROR";
      break;
    case GL_INVALID_ENUM:
      name = "GL_INVALID_ENUM";
      break;
    case GL_INVALID_VALUE:
      name = "GL_INVALID_VALUE";
      break;
    case GL_INVALID_OPERATION:
      name = "GL_INVALID_OPERATION";
      break;
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      name = "GL_INVALID_FRAMEBUFFER_OPERATION";
      break;
    case GL_OUT_OF_MEMORY:
      name = "GL_OUT_OF_MEMORY";
      break;
    default:
      break;
  }
  // OffscreenTarget also passes framebuffer status codes here; they have no case, so 0x8CD6 comes
  // out as the bare number.
  return withCode(name, error);
}

// Only the prefix counts: "OpenGL ES 3.2 Mesa 22.3.6" passes, "OpenGL ES 2.0" does not.
bool isGles3Version(const char* version) {
  return version && std::string_view(version).starts_with("OpenGL ES 3");
}

std::string glRendererAndVersion() {
  auto text = [](GLenum name) {
    const auto* value = reinterpret_cast<const char*>(glGetString(name));
    return std::string(value ? value : "?");
  };
  return text(GL_RENDERER) + ", " + text(GL_VERSION);
}

}  // namespace habitaro
