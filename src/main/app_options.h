#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/input.h"

namespace habitaro {

// Command-line options of the habitaro executable.
struct AppOptions {
  bool headless = false;
  std::optional<std::filesystem::path> script;
  std::optional<std::string> endpoint;
  std::optional<std::filesystem::path> dataDir;
  PlatformFlavour platform = PlatformFlavour::Android;
  int screenWidth = 1080;
  int screenHeight = 1920;
  std::optional<std::filesystem::path> logFile;
  double connectTimeoutSeconds = 30.0;
  double stallTimeoutSeconds = 120.0;
  bool verbose = false;
  bool help = false;
};

// Parses argv; nullopt with `error` set on an unknown option or a bad value.
std::optional<AppOptions> parseAppOptions(int argc, const char* const* argv, std::string* error);
const char* appUsage();

}  // namespace habitaro
