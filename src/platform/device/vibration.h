#pragma once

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
// that scripts can check them (`expect-vibrations`).
class RecordedVibration final : public Vibration {
 public:
  explicit RecordedVibration(bool supported = true) : supported_(supported) {}
  bool hasVibrator() const override { return supported_; }
  void vibrate() override { count(); }
  void vibrate(int milliseconds) override {
    if (milliseconds > 0) count();
  }
  int vibrations() const { return vibrations_; }

 private:
  void count() {
    if (supported_) ++vibrations_;
  }
  bool supported_;
  int vibrations_ = 0;
};

}  // namespace habitaro
