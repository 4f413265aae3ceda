#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "main/app_options.h"
#include "main/scenario_commands.h"
#include "main/scenario_runner.h"
#include "main/scenario_script.h"
#include "platform/device/stand_in_devices.h"

namespace habitaro {
namespace {

using ::testing::HasSubstr;

TEST(LocationOptionTest, ReadsLatitudeCommaLongitudeWithinRange) {
  // The limits themselves are accepted (-90 and 180), while 90.1 and -180.5 are refused. So are a
  // missing half, a third number, nan and a blank before the comma.
  const struct {
    const char* text;
    bool valid;
    double latitude, longitude;
  } cases[] = {
      {"33.5731,-7.5898", true, 33.5731, -7.5898},
      {"-90,180", true, -90.0, 180.0},
      {"0,0", true, 0.0, 0.0},
      {"90.1,0", false, 0, 0},
      {"0,-180.5", false, 0, 0},
      {"33.5", false, 0, 0},
      {"33.5,", false, 0, 0},
      {",7", false, 0, 0},
      {"33,5,7", false, 0, 0},
      {"a,b", false, 0, 0},
      {"nan,1", false, 0, 0},
      {"33.5 ,7", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parseLocationOption(c.text);
    ASSERT_EQ(parsed.has_value(), c.valid);
    // Refused texts leave nothing to compare; the zeros in their rows are filler.
    if (!parsed) continue;
    EXPECT_DOUBLE_EQ(parsed->latitude, c.latitude);
    EXPECT_DOUBLE_EQ(parsed->longitude, c.longitude);
  }
  const char* argv[] = {"habitaro", "--location", "1,2"};
  std::string error;
  const auto options = parseAppOptions(3, argv, &error);
  ASSERT_TRUE(options) << error;
  ASSERT_TRUE(options->location);
  EXPECT_DOUBLE_EQ(options->location->longitude, 2.0);
  const char* bad[] = {"habitaro", "--location", "north"};
  EXPECT_FALSE(parseAppOptions(3, bad, &error));
  EXPECT_THAT(error, HasSubstr("--location"));
}

TEST(AppOptionsTest, TimeoutsArePositiveFiniteSecondsUpToADay) {
  // A day is 24 * 60 * 60 = 86400 seconds: that value passes and 86400.5 does not. Text left over
  // after the number, as in "5s", is refused too.
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"5", true},        {"0.25", true}, {"86400", true},  {"0", false},   {"-1", false},
      {"86400.5", false}, {"inf", false}, {"1e300", false}, {"nan", false}, {"5s", false},
  };
  // Both options share the table, and each one's error has to name the option that was given.
  for (const char* option : {"--connect-timeout", "--stall-timeout"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(option) + " " + c.text);
      const char* argv[] = {"habitaro", option, c.text};
      std::string error;
      const auto options = parseAppOptions(3, argv, &error);
      ASSERT_EQ(options.has_value(), c.valid) << error;
      if (!options) {
        EXPECT_THAT(error, HasSubstr(option));
        continue;
      }
      // Picks the field by option name, so each value has to land in its own timeout.
      const double seconds = std::string(option) == "--connect-timeout"
                                 ? options->connectTimeoutSeconds
                                 : options->stallTimeoutSeconds;
      EXPECT_DOUBLE_EQ(seconds, std::stod(c.text));
    }
  }
}

TEST(DeviceCommandsTest, LocationAndPermissionTakeTheirFormsOnly) {
  // The slow form takes seconds, then latitude and longitude. Zero seconds is allowed and a
  // negative wait is not. Coordinates keep the same limits as on the command line.
  const struct {
    const char* line;
    bool valid;
  } cases[] = {
      {"location 33.5 -7.5", true},
      {"location off", true},
      {"location fail", true},
      {"location slow 5 33.5 -7.5", true},
      {"location slow 0 0 0", true},
      {"location", false},
      {"location 33.5", false},
      {"location off now", false},
      {"location slow 5 33.5", false},
      {"location slow -1 0 0", false},
      {"location 91 0", false},
      {"location 0 181", false},
      {"location north east", false},
      {"permission location granted", true},
      {"permission location ask-grant", true},
      {"permission location ask-deny", true},
      {"permission location ask-deny-forever", true},
      {"permission camera granted", false},
      {"permission location maybe", false},
      {"expect-opened-url mailto:a@b.c", true},
      {"expect-opened-url", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    const auto words = splitScenarioWords(c.line, &error);
    ASSERT_TRUE(words) << error;
    const ScenarioCommand command{1, *words};
    // The check needs no scene and returns the fault, so an empty optional means the line is
    // valid.
    EXPECT_EQ(!checkScenarioCommand(command).has_value(), c.valid)
        << checkScenarioCommand(command).value_or("");
  }
}

// The device set-up of a script and of the command line reaches the launched app.
TEST(DeviceCommandsTest, TheSetUpReachesTheAppsDevices) {
  const struct {
    const char* script;
    std::optional<LocationOption> option;
    // Holds the mode, latitude, longitude and seconds of initializing. "location slow 4 5 6"
    // therefore becomes 5, 6 and then 4, and replaces the option's 1, 2.
    ConfiguredLocationService::Setup expected;
    // Empty where the permission is held from the start and nothing has to be asked. In the last
    // row the later "granted" line replaces "ask-grant", so no request is expected there.
    std::optional<PermissionAnswer> answer;
  } cases[] = {
      {"launch\n",
       std::nullopt,
       {ConfiguredLocationService::Mode::Fix, 33.5731f, -7.5898f, 0.0},
       std::nullopt},
      {"launch\n",
       LocationOption{1.0, 2.0},
       {ConfiguredLocationService::Mode::Fix, 1.0f, 2.0f, 0.0},
       std::nullopt},
      {"location slow 4 5 6\npermission location ask-deny\nlaunch\n",
       LocationOption{1.0, 2.0},
       {ConfiguredLocationService::Mode::Fix, 5.0f, 6.0f, 4.0},
       PermissionAnswer::Denied},
      {"location off\npermission location ask-deny-forever\nlaunch\n",
       std::nullopt,
       {ConfiguredLocationService::Mode::SwitchedOff, 33.5731f, -7.5898f, 0.0},
       PermissionAnswer::DeniedAndDontAskAgain},
      {"permission location ask-grant\npermission location granted\nlocation fail\nlaunch\n",
       std::nullopt,
       {ConfiguredLocationService::Mode::Failing, 33.5731f, -7.5898f, 0.0},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScenarioParseError> errors;
    const auto script = parseScenario(c.script, errors);
    ASSERT_TRUE(script);
    AppOptions options;
    options.headless = true;
    options.location = c.option;
    std::ostringstream out;
    ScenarioRunner runner(options, out);
    // The host is read after the run, so the runner has to stay in scope until the checks below
    // are done.
    ASSERT_EQ(runner.run(*script), ScenarioRunner::kPassed) << out.str();
    Scene& scene = runner.host()->scene();
    // A cast to a reference throws when the scene carries another kind of service, which fails the
    // test instead of reading a wrong object.
    auto& location = dynamic_cast<ConfiguredLocationService&>(scene.location());
    auto& permissions = dynamic_cast<ConfiguredPermissionService&>(scene.permissions());
    EXPECT_EQ(location.isEnabledByUser(),
              c.expected.mode != ConfiguredLocationService::Mode::SwitchedOff);
    // The run at creation asked for the permission only when it is not held.
    EXPECT_EQ(permissions.requests(), c.answer ? 1 : 0);
    // Coordinates are compared in this mode only; those in the other rows are not checked.
    if (c.expected.mode == ConfiguredLocationService::Mode::Fix) {
      EXPECT_EQ(location.lastData().latitude, c.expected.latitude);
      EXPECT_EQ(location.lastData().longitude, c.expected.longitude);
      location.start(10.0f, 10.0f);
      // No frame runs after start, so a service with a wait, such as the 4 seconds above, still
      // reports Initializing, while one without a wait is Running at once.
      EXPECT_EQ(location.status(), c.expected.initializingSeconds > 0.0
                                       ? LocationStatus::Initializing
                                       : LocationStatus::Running);
    } else if (c.expected.mode == ConfiguredLocationService::Mode::Failing) {
      location.start(10.0f, 10.0f);
      EXPECT_EQ(location.status(), LocationStatus::Failed);
    }
    // The permission ends up held when there was nothing to ask or the answer was Granted. Both
    // forms of denial leave it missing.
    const bool deniedAnswer = c.answer && *c.answer != PermissionAnswer::Granted;
    EXPECT_EQ(permissions.hasPermission("android.permission.ACCESS_FINE_LOCATION"), !deniedAnswer);
  }
}

}  // namespace
}  // namespace habitaro
