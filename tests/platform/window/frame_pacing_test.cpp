#include "platform/window/frame_pacing.h"

#include <optional>

#include <gtest/gtest.h>

namespace habitaro {
namespace {

TEST(FramePacingTest, WaitsOnlyWhenTheDisplayDoesNotPace) {
  struct Case {
    int vSyncCount;
    int targetFrameRate;
    int refreshRate;
    bool displayPaces;
    std::optional<double> period;
  };
  const Case cases[] = {
      {1, -1, 60, true, std::nullopt},
      {1, 30, 60, true, std::nullopt},  // vertical sync overrides the target
      {0, 30, 60, true, 1.0 / 30},
      {0, -1, 144, true, 1.0 / 144},  // the default: the display's rate
      {1, 30, 120, false, 1.0 / 120},
      {2, -1, 120, false, 1.0 / 60},  // every second refresh
      {0, -1, 0, false, 1.0 / 60},    // the display's rate unknown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "vsync " << c.vSyncCount << " target " << c.targetFrameRate
                                      << " refresh " << c.refreshRate);
    Screen screen;
    screen.vSyncCount = c.vSyncCount;
    screen.targetFrameRate = c.targetFrameRate;
    screen.refreshRate = c.refreshRate;
    const std::optional<double> period = framePeriod(screen, c.displayPaces);
    ASSERT_EQ(period.has_value(), c.period.has_value());
    if (period) {
      EXPECT_DOUBLE_EQ(*period, *c.period);
    }
  }
}

}  // namespace
}  // namespace habitaro
