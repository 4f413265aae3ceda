#pragma once

#include <stdexcept>
#include <string>

namespace habitaro {

// Raised when the GPU side cannot be set up: no EGL display, no OpenGL ES 3 context, a shader that
// does not compile, an incomplete framebuffer. The message names the step and the EGL or GL error.
class GlesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "EGL_BAD_MATCH (0x3009)" for an EGL error code; the hex value alone for an unknown one.
std::string eglErrorName(int error);
// The same for the errors glGetError returns.
std::string glErrorName(unsigned error);

// True when `version` (a GL_VERSION string) names an OpenGL ES 3.x context; false for null.
bool isGles3Version(const char* version);
// "renderer, version" of the current context, with "?" for a string GL does not give.
std::string glRendererAndVersion();

}  // namespace habitaro
