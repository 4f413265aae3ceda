#pragma once

#include "platform/render/gl_handle.h"

namespace habitaro {

// Compiles and links a vertex and a fragment shader. Throws GlesError naming `what` ("UI
// shader") with the compiler's or linker's log when they do not build.
GlProgram buildGlProgram(const char* what, const char* vertexSource, const char* fragmentSource);

}  // namespace habitaro
