/*
 * Takes the configured location and permission services through their states without real devices
 * or real waiting. The location service reads its time from a lambda over a local variable, so a
 * test moves the clock by adding to it. The permission service answers only from poll(), so the
 * checks stand on both sides of that call.
 */
#include <gmock/gmock.h>

#include <vector>

#include "platform/device/stand_in_devices.h"

namespace habitaro {
namespace {

using Mode = ConfiguredLocationService::Mode;

// A service that the user switched off still reports Running once started; only isEnabledByUser
// tells it from a working one.
TEST(ConfiguredLocationServiceTest, StatusFollowsTheModeAndTheTimeSinceTheStart) {
  const struct {
    Mode mode;
    double initializing;
    bool enabled;
    LocationStatus beforeStart, justStarted, later;
  } cases[] = {
      {Mode::Fix, 0.0, true, LocationStatus::Stopped, LocationStatus::Running,
       LocationStatus::Running},
      {Mode::Fix, 5.0, true, LocationStatus::Stopped, LocationStatus::Initializing,
       LocationStatus::Running},
      {Mode::Failing, 0.0, true, LocationStatus::Stopped, LocationStatus::Failed,
       LocationStatus::Failed},
      {Mode::Failing, 5.0, true, LocationStatus::Stopped, LocationStatus::Initializing,
       LocationStatus::Failed},
      {Mode::SwitchedOff, 0.0, false, LocationStatus::Stopped, LocationStatus::Running,
       LocationStatus::Running},
  };
  for (const auto& c : cases) {
    // Makes a distinct trace number per row: the mode's value times ten, plus 5 for the rows with
    // a five-second start.
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.initializing));
    double now = 100.0;
    ConfiguredLocationService service({c.mode, 1.0f, 2.0f, c.initializing}, [&] { return now; });
    EXPECT_EQ(service.isEnabledByUser(), c.enabled);
    EXPECT_EQ(service.status(), c.beforeStart);
    service.start(10.0f, 10.0f);
    EXPECT_EQ(service.status(), c.justStarted);
    // The clock stands at 4.99 seconds after the start, just short of the five-second rows' limit.
    // The next 0.01 reaches it, and the final status must hold from there on.
    now += 4.99;
    if (c.initializing > 0.0) {
      EXPECT_EQ(service.status(), LocationStatus::Initializing);
    }
    now += 0.01;
    EXPECT_EQ(service.status(), c.later);
    service.stop();
    EXPECT_EQ(service.status(), LocationStatus::Stopped);
    EXPECT_EQ(service.starts(), 1);
  }
}

// Both services get the same coordinates, but the failing one reports zeros. The position of a fix
// can be read without calling start().
TEST(ConfiguredLocationServiceTest, OnlyAFixHoldsAPosition) {
  double now = 0.0;
  ConfiguredLocationService fix({Mode::Fix, 33.5f, -7.5f, 0.0}, [&] { return now; });
  EXPECT_EQ(fix.lastData().latitude, 33.5f);
  EXPECT_EQ(fix.lastData().longitude, -7.5f);
  ConfiguredLocationService failing({Mode::Failing, 33.5f, -7.5f, 0.0}, [&] { return now; });
  EXPECT_EQ(failing.lastData().latitude, 0.0f);
  EXPECT_EQ(failing.lastData().longitude, 0.0f);
}

TEST(ConfiguredPermissionServiceTest, APermissionIsHeldOrAnsweredInTheNextPoll) {
  // Built without an answer, the service holds the permission from the outset.
  ConfiguredPermissionService held;
  EXPECT_TRUE(held.hasPermission("p"));

  const PermissionAnswer answers[] = {PermissionAnswer::Granted, PermissionAnswer::Denied,
                                      PermissionAnswer::DeniedAndDontAskAgain};
  for (PermissionAnswer answer : answers) {
    ConfiguredPermissionService asked(answer);
    EXPECT_FALSE(asked.hasPermission("p"));
    std::vector<PermissionAnswer> got;
    asked.requestPermission("p", [&](PermissionAnswer a) { got.push_back(a); });
    // The callback must not run inside the request itself, and the second poll below must not
    // repeat it.
    EXPECT_TRUE(got.empty());
    asked.poll();
    EXPECT_EQ(got, std::vector<PermissionAnswer>{answer});
    asked.poll();
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(asked.hasPermission("p"), answer == PermissionAnswer::Granted);
    // The grant belongs to the name that was asked for, not to the service as a whole.
    EXPECT_FALSE(asked.hasPermission("other"));
    EXPECT_EQ(asked.requests(), 1);
  }
}

}  // namespace
}  // namespace habitaro
