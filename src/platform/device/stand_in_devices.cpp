/*
 * Answers location, permission and URL requests from configured values and counts them. Location
 * status is worked out from the clock at each call, permission answers wait for poll(), and open()
 * settles its state at once.
 */
#include "platform/device/stand_in_devices.h"

#include <algorithm>

#include "platform/device/url_policy.h"

namespace habitaro {

void ConfiguredLocationService::start(float, float) {
  ++starts_;
  startedAt_ = now_();
}

LocationStatus ConfiguredLocationService::status() const {
  if (!startedAt_) return LocationStatus::Stopped;
  // Started at 10 with 2 initializing seconds, it reports Initializing until the clock reaches 12.
  if (now_() - *startedAt_ < setup_.initializingSeconds) return LocationStatus::Initializing;
  return setup_.mode == Mode::Failing ? LocationStatus::Failed : LocationStatus::Running;
}

LocationData ConfiguredLocationService::lastData() const {
  LocationData data;
  if (setup_.mode != Mode::Fix) return data;
  data.latitude = setup_.latitude;
  data.longitude = setup_.longitude;
  data.horizontalAccuracy = 10.0f;
  data.timestamp = now_();
  return data;
}

bool ConfiguredPermissionService::hasPermission(std::string_view permission) const {
  if (!answer_) return true;
  return std::find(granted_.begin(), granted_.end(), permission) != granted_.end();
}

void ConfiguredPermissionService::requestPermission(std::string_view permission,
                                                    std::function<void(PermissionAnswer)> answer) {
  ++requests_;
  pending_.emplace_back(std::string(permission), std::move(answer));
}

void ConfiguredPermissionService::poll() {
  // The list is moved out first, so a request made inside a callback waits for the next poll() and
  // does not disturb this loop.
  auto due = std::move(pending_);
  pending_.clear();
  for (auto& [permission, answer] : due) {
    const PermissionAnswer given = answer_.value_or(PermissionAnswer::Granted);
    // Recorded before the callback, so hasPermission() already holds inside it.
    if (given == PermissionAnswer::Granted) granted_.push_back(permission);
    if (answer) answer(given);
  }
}

bool RecordingUrlOpener::open(std::string_view url) {
  last_ = std::string(url);
  // Stays Failed for a refused URL, and for an accepted one when the device opens no links, though
  // that returns true.
  state_ = UrlOpenState::Failed;
  if (!mayOpenUrl(url, log_)) return false;
  if (deviceOpens_) {
    ++opened_;
    state_ = UrlOpenState::Opened;
  }
  return true;
}

}  // namespace habitaro
