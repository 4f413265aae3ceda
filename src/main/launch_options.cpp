/*
 * Copies the parsed command-line options into the AppLaunch from which the app host is built, and
 * finds the furniture bundle next to the running executable.
 */
#include "main/launch_options.h"

#include <system_error>

namespace habitaro {
namespace {

// The build writes the app's furniture beside the executable.
std::filesystem::path furnitureBesideExecutable() {
  std::error_code error;
  // On Linux this link names the running binary, so /opt/app/habitaro gives
  // /opt/app/furniture.bundle; when it cannot be read the path stays empty and nothing is thrown.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : executable.parent_path() / "furniture.bundle";
}

}  // namespace

AppLaunch launchFromOptions(const AppOptions& options) {
  AppLaunch launch;
  launch.platform = options.platform;
  launch.screen.width = options.screenWidth;
  launch.screen.height = options.screenHeight;
  launch.logFile = options.logFile;
  launch.consoleLog = options.verbose;
  // An option that was not given leaves the default in AppLaunch untouched, as with seed, location
  // and arRoom below.
  if (options.endpoint) launch.settings.endpoint = *options.endpoint;
  launch.settings.framePacer = options.framePacer;
  launch.settings.furnitureBundle = furnitureBesideExecutable();
  if (options.seed) launch.settings.turntableSeed = *options.seed;
  launch.http.connectTimeoutSeconds = options.connectTimeoutSeconds;
  launch.http.stallTimeoutSeconds = options.stallTimeoutSeconds;
  if (options.location) {
    launch.devices.location.latitude = static_cast<float>(options.location->latitude);
    launch.devices.location.longitude = static_cast<float>(options.location->longitude);
  }
  if (options.arRoom) launch.devices.arRoom = *options.arRoom;
  return launch;
}

}  // namespace habitaro
