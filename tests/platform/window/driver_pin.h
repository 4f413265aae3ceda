#pragma once

#include "platform/render/gles_context.h"

namespace habitaro::window_test {

// Windows of SDL's offscreen driver run on Mesa through EGL. When SDL's video stops it terminates
// its EGL display, Mesa unloads its driver, and what the driver's globals still held shows up as
// leaked to LeakSanitizer. A GlesContext's display is never terminated, so making one first keeps
// the driver loaded until the test process ends. Declare it before the window.
using DriverPin = GlesContext;

}  // namespace habitaro::window_test
