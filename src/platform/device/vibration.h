#pragma once

#include <string>

#include "platform/log.h"

namespace habitaro {

// The device's vibration motor: the standard short buzz, and one of a given length (the
// vibration plugin's). Both do nothing on a device without one.
class Vibration {
 public:
  virtual ~Vibration() = default;
  virtual bool hasVibrator() const = 0;
  virtual void vibrate() = 0;
  virtual void vibrate(int milliseconds) = 0;
};

// A desktop or test run: no motor, but every request of a device that has one is counted, so
// that scripts can check them (`expect-vibrations`). Given a log (a window run), each one is also
// written there at info level, where a phone would buzz.
class RecordedVibration final : public Vibration {
 public:
  explicit RecordedVibration(bool supported = true, Log* log = nullptr)
      : supported_(supported), log_(log) {}
  bool hasVibrator() const override { return supported_; }
  void vibrate() override { count("Vibration: the standard buzz"); }
  void vibrate(int milliseconds) override {
    if (milliseconds > 0) count("Vibration: " + std::to_string(milliseconds) + " ms");
  }
  int vibrations() const { return vibrations_; }

 private:
  void count(const std::string& what) {
    if (!supported_) return;
    ++vibrations_;
    if (log_) log_->info(what);
  }
  bool supported_;
  Log* log_;
  int vibrations_ = 0;
};

}  // namespace habitaro
