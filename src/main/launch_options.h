#pragma once

#include "main/app_host.h"
#include "main/app_options.h"

namespace habitaro {

// What the command line says about the app's launch (device, screen, logs, backend, network
// limits, location); each executable then sets what is its own (clock, data folder, URL opener).
AppLaunch launchFromOptions(const AppOptions& options);

}  // namespace habitaro
