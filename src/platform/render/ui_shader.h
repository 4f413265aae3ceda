#pragma once

#include "platform/render/gl_handle.h"

namespace habitaro {

// Builds the UI shader program: uViewport (framebuffer size in pixels) and one sampler,
// uTexture. Throws GlesError with the compiler's log when it does not build.
GlProgram buildUiShader();

}  // namespace habitaro
