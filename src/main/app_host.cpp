#include "main/app_host.h"

#include <string>

#include "platform/ar/simulated_ar_backend.h"
#include "platform/data_dir.h"
#include "platform/device/desktop_url_opener.h"
#include "platform/http/curl_http_client.h"
#include "platform/preferences.h"

namespace habitaro {

AppHost::AppHost(const AppLaunch& launch) : memoryLog_(std::make_shared<MemoryLogSink>()) {
  std::unique_ptr<Clock> clock;
  if (launch.steppedClock) {
    auto stepped = std::make_unique<SteppedClock>();
    // Taken before the move, which leaves `stepped` null.
    steppedClock_ = stepped.get();
    clock = std::move(stepped);
  } else {
    clock = std::make_unique<RealClock>();
  }
  jobs_ = std::make_unique<JobPool>();
  scene_ = std::make_unique<Scene>(std::move(clock));
  // The location lambda below captures this reference and outlives the constructor; it stays valid
  // because it refers to the Scene that scene_ owns, not to a local object.
  Scene& scene = *scene_;
  scene.lendJobs(*jobs_);
  // memoryLog_ exists either way, so memoryLog() has something to return; without this sink it
  // just stays empty.
  if (launch.keepLogInMemory) scene.log().addSink(memoryLog_);
  if (launch.consoleLog) scene.log().addSink(std::make_shared<ConsoleLogSink>());
  if (launch.logFile) scene.log().addSink(std::make_shared<JsonLinesLogSink>(*launch.logFile));
  scene.setPlatform(launch.platform);
  scene.screen() = launch.screen;

  scene.setDataDirectory(std::make_unique<DataDirectory>(launch.dataDir));
  auto preferences =
      std::make_unique<Preferences>(launch.dataDir / "preferences.json", scene.log());
  // Stored before buildAppScene runs, so the app's objects can already read them while they are
  // being built.
  for (const auto& [key, value] : launch.preferences)
    preferences->setString(key, value);
  scene.setPreferences(std::move(preferences));

  scene.setHttp(std::make_unique<CurlHttpClient>(launch.http));

  // The location service keeps frame time, so a slow fix takes as long in a stepped run as on
  // a phone, whatever the machine's speed.
  scene.setLocation(std::make_unique<ConfiguredLocationService>(
      launch.devices.location, [&scene] { return scene.time().time; }));
  scene.setPermissions(
      std::make_unique<ConfiguredPermissionService>(launch.devices.locationPermissionAnswer));
  if (launch.devices.openUrlsOnDesktop) {
    scene.setUrlOpener(std::make_unique<DesktopUrlOpener>(scene.log()));
  } else {
    scene.setUrlOpener(std::make_unique<RecordingUrlOpener>(&scene.log()));
  }

  auto vibration = std::make_unique<RecordedVibration>(
      launch.devices.vibrationSupported, launch.devices.logVibrations ? &scene.log() : nullptr);
  vibration_ = vibration.get();
  scene.setVibration(std::move(vibration));

  if (launch.devices.scriptedGallery) {
    auto gallery = std::make_unique<ScriptedGalleryPicker>();
    scriptedGallery_ = gallery.get();
    scene.setGalleryPicker(std::move(gallery));
  }

  scene.setAr(std::make_unique<SimulatedArBackend>(launch.devices.arRoom));

  app_ = buildAppScene(scene, launch.settings);
}

}  // namespace habitaro
