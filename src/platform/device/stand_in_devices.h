#pragma once

// Devices of a desktop or a test run, where no phone hardware is present. They behave as the app
// expects the phone's to: a location fixed by configuration, permissions held or asked with a
// configured answer, and URLs recorded instead of opened.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/location_service.h"
#include "platform/device/permission_service.h"
#include "platform/device/url_opener.h"
#include "platform/log.h"

namespace habitaro {

// A position given by configuration; `initializingSeconds` of real or frame time (as `now` tells)
// pass between start() and the fix.
class ConfiguredLocationService final : public LocationService {
 public:
  enum class Mode { Fix, SwitchedOff, Failing };
  struct Setup {
    Mode mode = Mode::Fix;
    float latitude = 0.0f;
    float longitude = 0.0f;
    double initializingSeconds = 0.0;
  };
  ConfiguredLocationService(Setup setup, std::function<double()> now)
      : setup_(setup), now_(std::move(now)) {}

  bool isEnabledByUser() const override { return setup_.mode != Mode::SwitchedOff; }
  void start(float desiredAccuracyMetres, float updateDistanceMetres) override;
  LocationStatus status() const override;
  LocationData lastData() const override;
  void stop() override { startedAt_.reset(); }

  int starts() const { return starts_; }

 private:
  Setup setup_;
  std::function<double()> now_;
  std::optional<double> startedAt_;
  int starts_ = 0;
};

// The permission is held from the start, or asked and answered with `answer` in the next frame.
class ConfiguredPermissionService final : public PermissionService {
 public:
  explicit ConfiguredPermissionService(std::optional<PermissionAnswer> answerWhenAsked = {})
      : answer_(answerWhenAsked) {}

  bool hasPermission(std::string_view permission) const override;
  void requestPermission(std::string_view permission,
                         std::function<void(PermissionAnswer)> answer) override;
  void poll() override;

  int requests() const { return requests_; }

 private:
  std::optional<PermissionAnswer> answer_;  // none: held from the start
  std::vector<std::string> granted_;
  std::vector<std::pair<std::string, std::function<void(PermissionAnswer)>>> pending_;
  int requests_ = 0;
};

// Remembers what it was handed and opens nothing. It answers as the desktop opener would: URLs
// that urlRefusal() refuses are answered with false (and logged when it was given a log).
class RecordingUrlOpener final : public UrlOpener {
 public:
  explicit RecordingUrlOpener(Log* log = nullptr) : log_(log) {}

  bool open(std::string_view url) override;
  const std::string& lastUrl() const override { return last_; }
  UrlOpenState lastState() override { return state_; }
  int opened() const { return opened_; }
  // A device without a program for the links: they are handed over, then not opened.
  void setDeviceOpensLinks(bool opens) { deviceOpens_ = opens; }

 private:
  Log* log_;
  std::string last_;
  UrlOpenState state_ = UrlOpenState::None;
  bool deviceOpens_ = true;
  int opened_ = 0;
};

}  // namespace habitaro
