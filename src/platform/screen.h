#pragma once

namespace habitaro {

// The device screen and the frame pacing settings the engine honours.
struct Screen {
  int width = 1080;
  int height = 1920;
  // Pixels per inch of the panel; gestures measure their thresholds in inches.
  float dotsPerInch = 420.0f;
  int refreshRate = 60;
  int targetFrameRate = -1;  // -1: the platform's default
  int vSyncCount = 1;
  bool fullScreen = true;
};

}  // namespace habitaro
