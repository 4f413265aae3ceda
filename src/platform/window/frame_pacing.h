#pragma once

#include <optional>

#include "platform/screen.h"

namespace habitaro {

// How long one frame should last when the display does not pace the frames itself, in seconds;
// nullopt when it does. vSyncCount above 0 asks the display to pace (the target frame rate is then
// ignored); when the display cannot (`displayPaces` false) or vSyncCount is 0, the target frame
// rate holds, and the default (-1) is the refresh rate, so an idle window never spins a core.
std::optional<double> framePeriod(const Screen& screen, bool displayPaces);

}  // namespace habitaro
