/*
 * Asks for the fine-location permission and, without waiting for the answer, runs a coroutine that
 * starts the location service, polls it once a second and stores one position. Both awake and
 * UpdateGpsLocation ask first and then start a run, and both GpsData variants end in locationRun.
 * PermissionGranted is written on the permission path alone and no run reads it: a run goes by
 * what the service itself reports.
 */
#include "pages/catalogue/gps_script.h"

#include <charconv>
#include <utility>

#include "platform/device/location_service.h"
#include "platform/device/permission_service.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr const char* kAvailable = "Location services are availble.";
constexpr const char* kNotAvailable = "Location services are not availble.";
constexpr float kToastSeconds = 3.0f;

// Shortest text that reads back as the same number.
template <class Number>
std::string numberText(Number value) {
  // std::to_chars writes no terminator, so the string's end is taken from result.ptr. 64
  // characters are more than the shortest form of any float or double needs.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

void GPSScript::awake() {
  getGpsPermission();
  startRoutine(GpsData());
}

bool GPSScript::getGpsPermission() {
  PermissionService& permissions = scene().permissions();
  if (permissions.hasPermission(kFineLocation)) {
    PermissionGranted = true;
    return true;
  }
  // The answer may come after this component is gone; the handle then drops it.
  permissions.requestPermission(
      kFineLocation, [self = Ref<GPSScript>(this)](PermissionAnswer answer) {
        if (!self) return;
        switch (answer) {
          case PermissionAnswer::Granted:
            self->PermissionCallbacks_PermissionGranted(kFineLocation);
            break;
          case PermissionAnswer::Denied:
            self->PermissionCallbacks_PermissionDenied(kFineLocation);
            break;
          case PermissionAnswer::DeniedAndDontAskAgain:
            self->PermissionCallbacks_PermissionDeniedAndDontAskAgain(kFineLocation);
            break;
        }
      });
  return PermissionGranted;
}

void GPSScript::PermissionCallbacks_PermissionGranted(const std::string&) {
  PermissionGranted = true;
  if (uim) uim->GreenToastMessage(kAvailable, kToastSeconds);
}

void GPSScript::PermissionCallbacks_PermissionDenied(const std::string&) {
  PermissionGranted = false;
  if (uim) uim->ToastMessage(kNotAvailable, kToastSeconds);
}

void GPSScript::PermissionCallbacks_PermissionDeniedAndDontAskAgain(const std::string&) {
  PermissionGranted = false;
  if (uim) uim->ToastMessage(kNotAvailable, kToastSeconds);
}

Routine GPSScript::GpsData() {
  return locationRun(nullptr);
}

Routine GPSScript::GpsData(std::function<void(bool)> callback) {
  return locationRun(std::move(callback));
}

void GPSScript::UpdateGpsLocation(std::function<void(bool)> callback) {
  getGpsPermission();
  startRoutine(GpsData(std::move(callback)));
}

Routine GPSScript::locationRun(std::function<void(bool)> callback) {
  // The callback is a coroutine parameter and so lives in the coroutine's frame, which keeps this
  // reference valid across the waits. The empty callback passed by GpsData() makes finish do
  // nothing.
  auto finish = [&callback](bool read) {
    if (callback) callback(read);
  };
  Log& log = scene().log();
  // The service is looked up again after every wait: the scene may have been given another.
  if (!scene().location().isEnabledByUser()) {
    log.info("location service is not enabled by user.");
    finish(false);
    co_return;
  }
  log.info("Starting gps");
  scene().location().start(kDesiredAccuracyMetres, kUpdateDistanceMetres);
  // With kMaxWaits at 20 and one second per pause, a service that stays in Initializing ends the
  // run after about 20 seconds. A service that is ready at once skips the loop and the counter
  // stays at 20.
  int maxWait = kMaxWaits;
  while (scene().location().status() == LocationStatus::Initializing && maxWait > 0) {
    log.info("waiting for:" + std::to_string(maxWait));
    co_await seconds(1.0);
    --maxWait;
  }
  // The counter is tested first: a fix that arrives during the last wait still counts as late.
  if (maxWait <= 0) {
    log.info("Timed out");
    finish(false);
    co_return;
  }
  if (scene().location().status() == LocationStatus::Failed) {
    log.info("Unable to determine device location");
    finish(false);
    co_return;
  }
  const LocationData data = scene().location().lastData();
  log.info("Location: " + numberText(data.latitude) + " " + numberText(data.longitude) + " " +
           numberText(data.altitude) + " " + numberText(data.horizontalAccuracy) + " " +
           numberText(data.timestamp));
  // The fields are set before finish(true), so the callback can already read the new position. The
  // exits above leave them alone, and a position from an earlier run survives a failed one.
  UserLong = data.longitude;
  UserLat = data.latitude;
  gpsDataReady = true;
  log.info("Stoping GPS");
  scene().location().stop();
  finish(true);
}

}  // namespace habitaro
