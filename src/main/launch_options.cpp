#include "main/launch_options.h"

namespace habitaro {

AppLaunch launchFromOptions(const AppOptions& options) {
  AppLaunch launch;
  launch.platform = options.platform;
  launch.screen.width = options.screenWidth;
  launch.screen.height = options.screenHeight;
  launch.logFile = options.logFile;
  launch.consoleLog = options.verbose;
  if (options.endpoint) launch.settings.endpoint = *options.endpoint;
  launch.settings.framePacer = options.framePacer;
  launch.http.connectTimeoutSeconds = options.connectTimeoutSeconds;
  launch.http.stallTimeoutSeconds = options.stallTimeoutSeconds;
  if (options.location) {
    launch.devices.location.latitude = static_cast<float>(options.location->latitude);
    launch.devices.location.longitude = static_cast<float>(options.location->longitude);
  }
  return launch;
}

}  // namespace habitaro
