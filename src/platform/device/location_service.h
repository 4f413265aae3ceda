#pragma once

namespace habitaro {

enum class LocationStatus { Stopped, Initializing, Running, Failed };

struct LocationData {
  float latitude = 0.0f;
  float longitude = 0.0f;
  float altitude = 0.0f;
  float horizontalAccuracy = 0.0f;
  double timestamp = 0.0;  // seconds since the epoch of the reading
};

// The device's location service: switched on by the user or not, started for one reading,
// initializing for a while, then running (a position is there) or failed.
class LocationService {
 public:
  virtual ~LocationService() = default;
  virtual bool isEnabledByUser() const = 0;
  virtual void start(float desiredAccuracyMetres, float updateDistanceMetres) = 0;
  virtual LocationStatus status() const = 0;
  virtual LocationData lastData() const = 0;
  virtual void stop() = 0;
};

}  // namespace habitaro
