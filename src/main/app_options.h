#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ar/simulated_room.h"
#include "platform/input.h"

namespace habitaro {

// A position given on the command line, in degrees.
struct LocationOption {
  double latitude = 0.0;
  double longitude = 0.0;
};

// Command-line options of the habitaro executable.
struct AppOptions {
  bool headless = false;
  std::optional<std::filesystem::path> script;
  // A screenshot after every tap of a scenario, numbered in order.
  std::optional<std::filesystem::path> screenshots;
  std::optional<std::string> endpoint;
  std::optional<std::filesystem::path> dataDir;
  // The folder the windowed app's gallery shows; none: the user's pictures folder.
  std::optional<std::filesystem::path> gallery;
  PlatformFlavour platform = PlatformFlavour::Android;
  bool platformGiven = false;  // the window picks its own defaults for what is not given
  bool screenGiven = false;
  int screenWidth = 1080;
  int screenHeight = 1920;
  std::optional<std::filesystem::path> logFile;
  // The position the desktop's location service reports; none: its default.
  std::optional<LocationOption> location;
  // The room the AR session sees (--ar-room FILE, read while the options are parsed so that a
  // bad file stops the start); none: the built-in room.
  std::optional<SimulatedRoom> arRoom;
  // Seeds the app's random choices (the entry page's piece of furniture); none: a fixed seed in
  // scenario runs, a fresh one in the window.
  std::optional<std::uint32_t> seed;
  double connectTimeoutSeconds = 30.0;
  double stallTimeoutSeconds = 120.0;
  bool verbose = false;
  // The scene carries the end-of-frame pacer (FPS_Regulator).
  bool framePacer = false;
  bool help = false;
};

// Parses argv; nullopt with `error` set on an unknown option or a bad value.
std::optional<AppOptions> parseAppOptions(int argc, const char* const* argv, std::string* error);
// "LAT,LON" in degrees ("." decimal point), latitude within +-90 and longitude within +-180.
std::optional<LocationOption> parseLocationOption(std::string_view text);
const char* appUsage();

}  // namespace habitaro
