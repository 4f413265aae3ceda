#pragma once

// The app the camera-view goldens draw: 360x640, switched to the camera view in the built-in
// room.

#include "support/app_fixture.h"

namespace habitaro::golden {

class ArFixture : public testing::AppFixture {
 protected:
  void launchInTheRoom() {
    AppLaunch settings = launchSettings();
    settings.screen.width = 360;
    settings.screen.height = 640;
    launch(settings);
    ui().SwitchBackAndToAr(false);
  }
};

}  // namespace habitaro::golden
