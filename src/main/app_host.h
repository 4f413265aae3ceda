#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ar/simulated_room.h"
#include "platform/device/scripted_gallery_picker.h"
#include "platform/device/stand_in_devices.h"
#include "platform/device/vibration.h"
#include "platform/http/http_client.h"
#include "platform/jobs/job_pool.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/temporary_directory.h"
#include "scene/app_scene.h"
#include "scene/app_settings.h"

namespace habitaro {

// The phone's devices as this machine stands in for them.
struct DeviceSetup {
  // A fix in central Casablanca, where the reference backend's stores are, at once.
  static constexpr float kDefaultLatitude = 33.5731f;
  static constexpr float kDefaultLongitude = -7.5898f;

  ConfiguredLocationService::Setup location{ConfiguredLocationService::Mode::Fix, kDefaultLatitude,
                                            kDefaultLongitude, 0.0};
  // None: the fine-location permission is held from the start; otherwise it is asked for and
  // answered so in the next frame.
  std::optional<PermissionAnswer> locationPermissionAnswer;
  // Links go to the desktop's handler (the windowed app) instead of being recorded.
  bool openUrlsOnDesktop = false;
  // The gallery: scripted (the scenario says what is picked) unless the window shows it.
  bool scriptedGallery = true;
  // The room the AR session sees in place of a camera picture (--ar-room, ar-room).
  SimulatedRoom arRoom = builtInRoom();
  // Whether the device has a vibration motor. There is none on a desktop: its vibrations are
  // counted, and in the window written to the log.
  bool vibrationSupported = true;
  bool logVibrations = false;
};

// Everything the app needs to start: the device it runs on and where it keeps its data.
struct AppLaunch {
  PlatformFlavour platform = PlatformFlavour::Android;
  Screen screen;
  std::filesystem::path dataDir;
  std::optional<std::filesystem::path> logFile;
  bool consoleLog = false;
  bool steppedClock = true;
  // The scenario checks read the log back from memory; a window run would only grow it.
  bool keepLogInMemory = true;
  AppSettings settings;
  HttpSettings http;
  DeviceSetup devices;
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
  // The worker threads the scene hands out; they outlive the scene.
  JobPool& jobs() { return *jobs_; }
  const AppScene& app() const { return app_; }
  // Empty unless the launch kept the log in memory.
  MemoryLogSink& memoryLog() { return *memoryLog_; }
  // The hand-stepped clock, or null when the app runs on real time.
  SteppedClock* steppedClock() { return steppedClock_; }
  // The gallery a scenario answers for, or null when the app shows a real one.
  ScriptedGalleryPicker* scriptedGallery() { return scriptedGallery_; }
  // The stand-in vibration motor, which counts what the app asked of it.
  const RecordedVibration& vibration() const { return *vibration_; }

 private:
  std::shared_ptr<MemoryLogSink> memoryLog_;
  SteppedClock* steppedClock_ = nullptr;
  ScriptedGalleryPicker* scriptedGallery_ = nullptr;
  RecordedVibration* vibration_ = nullptr;
  // Declared before the scene, so that it goes after it: the scene's objects wait for their jobs.
  std::unique_ptr<JobPool> jobs_;
  std::unique_ptr<Scene> scene_;
  AppScene app_;
};

}  // namespace habitaro
