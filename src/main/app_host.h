#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/http_client.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/temporary_directory.h"
#include "scene/app_scene.h"
#include "scene/app_settings.h"

namespace habitaro {

// Everything the app needs to start: the device it runs on and where it keeps its data.
struct AppLaunch {
  PlatformFlavour platform = PlatformFlavour::Android;
  Screen screen;
  std::filesystem::path dataDir;
  std::optional<std::filesystem::path> logFile;
  bool consoleLog = false;
  bool steppedClock = true;
  AppSettings settings;
  HttpSettings http;
  // Preferences stored before the app starts, as a device that ran the app before has them.
  std::vector<std::pair<std::string, std::string>> preferences;
};

// Owns a running app: its scene with every service and the built objects.
class AppHost {
 public:
  explicit AppHost(const AppLaunch& launch);
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;

  Scene& scene() { return *scene_; }
  const AppScene& app() const { return app_; }
  MemoryLogSink& memoryLog() { return *memoryLog_; }
  // The hand-stepped clock, or null when the app runs on real time.
  SteppedClock* steppedClock() { return steppedClock_; }

 private:
  std::shared_ptr<MemoryLogSink> memoryLog_;
  SteppedClock* steppedClock_ = nullptr;
  std::unique_ptr<Scene> scene_;
  AppScene app_;
};

}  // namespace habitaro
