/*
 * Checks how the --seed option travels from argument text to the launch settings. Each case goes
 * through parseAppOptions, which gives options or an error text, and then launchFromOptions, which
 * builds the settings.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "main/app_options.h"
#include "main/launch_options.h"

namespace habitaro {
namespace {

using ::testing::HasSubstr;

// 4294967295 is the largest 32-bit unsigned value, so 4294967296 has to be refused and not wrap
// round to 0.
TEST(SeedOptionTest, TakesAWholeNumberThatFitsAndReachesTheTurntable) {
  const struct {
    const char* text;
    bool valid;
    std::uint32_t seed;
  } cases[] = {
      {"42", true, 42u},        {"0", true, 0u},   {"4294967295", true, 4294967295u},
      {"4294967296", false, 0}, {"-1", false, 0},  {"7x", false, 0},
      {"", false, 0},           {"1.5", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const char* argv[] = {"habitaro", "--seed", c.text};
    std::string error;
    const auto options = parseAppOptions(3, argv, &error);
    ASSERT_EQ(options.has_value(), c.valid) << error;
    if (!options) {
      EXPECT_THAT(error, HasSubstr("--seed"));
      continue;
    }
    EXPECT_EQ(launchFromOptions(*options).settings.turntableSeed, c.seed);
  }
}

TEST(SeedOptionTest, TheLaunchLooksForTheFurnitureBesideTheExecutable) {
  const char* argv[] = {"habitaro"};
  const auto options = parseAppOptions(1, argv, nullptr);
  ASSERT_TRUE(options);
  const AppLaunch launch = launchFromOptions(*options);
  EXPECT_EQ(launch.settings.furnitureBundle.filename(), "furniture.bundle");
  EXPECT_TRUE(launch.settings.furnitureBundle.is_absolute());
  // Without --seed the launch keeps the default, read from a fresh AppSettings so that no number
  // is repeated here.
  EXPECT_EQ(launch.settings.turntableSeed, AppSettings{}.turntableSeed);
}

}  // namespace
}  // namespace habitaro
