#pragma once

#include <functional>
#include <string>

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/routine.h"

namespace habitaro {

class UIManager;

// The one component that asks for the fine-location permission, runs the device's location
// service until it yields one position or gives up, and keeps the last position obtained. Found
// through the tag "GPS". Each run starts the service and, once it has read a position, stops it;
// nothing keeps the service on for updates.
//
// Runs are independent: the one started at creation and one started by UpdateGpsLocation may
// overlap, and both write the same fields and start and stop the same service.
class GPSScript : public Component {
 public:
  static constexpr const char* kTag = "GPS";
  static constexpr const char* kFineLocation = "android.permission.ACCESS_FINE_LOCATION";
  static constexpr int kMaxWaits = 20;
  static constexpr float kDesiredAccuracyMetres = 10.0f;
  static constexpr float kUpdateDistanceMetres = 10.0f;

  Ref<UIManager> uim;  // wired on the scene, for the permission toasts
  float UserLong = 0.0f;
  float UserLat = 0.0f;
  bool gpsDataReady = false;
  bool PermissionGranted = false;

  // Asks for the permission and starts one location run, without waiting for the answer.
  void awake() override;

  // True at once when the permission is held; otherwise asks for it and returns the current
  // PermissionGranted (the answer comes later through the PermissionCallbacks_ handlers).
  bool getGpsPermission();
  // One location run; the variant with a callback reports whether a position was read.
  Routine GpsData();
  Routine GpsData(std::function<void(bool)> callback);
  // Asks for the permission, then starts GpsData(callback) on this component at once.
  void UpdateGpsLocation(std::function<void(bool)> callback);

  void PermissionCallbacks_PermissionGranted(const std::string& permissionName);
  void PermissionCallbacks_PermissionDenied(const std::string& permissionName);
  void PermissionCallbacks_PermissionDeniedAndDontAskAgain(const std::string& permissionName);

  void remapRefs(const EntityRemap& remap) override { uim.remap(remap); }

 private:
  Routine locationRun(std::function<void(bool)> callback);
};

}  // namespace habitaro
