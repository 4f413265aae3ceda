/*
 * Starts SDL's video subsystem by trying a list of drivers in order and keeping the first that
 * initialises. The names come from the constructor's argument, else from SDL_VIDEODRIVER, else
 * from the drivers SDL itself reports. If none starts, the constructor throws, so the destructor's
 * shutdown only ever follows a successful start.
 */
#include "platform/window/sdl_video.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/window/window_error.h"

namespace habitaro {
namespace {

// Drivers that never show anything: only used when named.
bool showsNothing(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

std::vector<std::string> candidates(const std::optional<std::string>& driver) {
  std::vector<std::string> names;
  const char* fromEnvironment = std::getenv("SDL_VIDEODRIVER");
  if (driver || (fromEnvironment && *fromEnvironment)) {
    // SDL_VIDEODRIVER may list several, comma separated.
    std::string_view list = driver ? std::string_view(*driver) : std::string_view(fromEnvironment);
    // Empty entries are dropped: "x11,,wayland" gives x11, then wayland, and a lone comma gives no
    // names at all.
    while (!list.empty()) {
      const auto comma = list.find(',');
      const std::string_view name = list.substr(0, comma);
      if (!name.empty()) names.emplace_back(name);
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return names;
  }
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    if (const char* name = SDL_GetVideoDriver(i); name && !showsNothing(name))
      names.emplace_back(name);
  }
  return names;
}

}  // namespace

SdlVideo::SdlVideo(std::optional<std::string> driver) {
  std::string failures;
  for (const std::string& name : candidates(driver)) {
    if (SDL_VideoInit(name.c_str()) == 0) {
      driver_ = name;
      return;
    }
    // SDL's error is read at once, because the next driver's attempt may replace it.
    failures += (failures.empty() ? "" : "; ") + name + ": " + SDL_GetError();
  }
  if (failures.empty()) failures = "SDL has no video driver";
  throw WindowError("no display to open a window on (" + failures + ")");
}

SdlVideo::~SdlVideo() {
  SDL_VideoQuit();
  SDL_Quit();
}

}  // namespace habitaro
