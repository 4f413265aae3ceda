/*
 * Turns the command line into an AppOptions in a single left-to-right pass that stops at the first
 * error. Flags only set a bool, while the other options take the following argument as their value
 * and check it before it is stored for good. A failure returns nullopt and drops everything parsed
 * so far, so callers never see half-filled options. When an option is repeated, the later value
 * replaces the earlier one.
 */
#include "main/app_options.h"

#include <charconv>
#include <string_view>

#include "main/scenario_commands.h"

namespace habitaro {

namespace {
constexpr double kLongestTimeoutSeconds = 86400.0;
}  // namespace

const char* appUsage() {
  return "usage: habitaro [--headless] [--script FILE] [--endpoint URL] [--data-dir DIR]\n"
         "                [--platform android|editor] [--screen WxH] [--log FILE] [--verbose]\n"
         "                [--connect-timeout SECONDS] [--stall-timeout SECONDS]\n"
         "                [--location LAT,LON] [--screenshots DIR] [--gallery DIR] [--seed N]\n"
         "                [--frame-pacer] [--ar-room FILE]\n";
}

// Splits at the first comma, so "33.5,-7.6" gives latitude 33.5 and longitude -7.6. A text without
// a comma, a half that is not a number, or a latitude such as 95 gives nullopt.
std::optional<LocationOption> parseLocationOption(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto latitude = parseScenarioNumber(text.substr(0, comma));
  const auto longitude = parseScenarioNumber(text.substr(comma + 1));
  if (!latitude || !longitude || !isLatitude(*latitude) || !isLongitude(*longitude)) {
    return std::nullopt;
  }
  return LocationOption{*latitude, *longitude};
}

std::optional<AppOptions> parseAppOptions(int argc, const char* const* argv, std::string* error) {
  AppOptions options;
  // Returns the empty result itself, so an error exit is a single return statement; a caller that
  // passes a null error just gets no message.
  auto fail = [&](std::string message) -> std::optional<AppOptions> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Advances i past the value so that the loop does not read it as an option. The next argument
    // is taken whatever it looks like: "--log --verbose" logs to a file named --verbose.
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    if (option == "--headless") {
      options.headless = true;
    } else if (option == "--verbose") {
      options.verbose = true;
    } else if (option == "--frame-pacer") {
      options.framePacer = true;
    } else if (option == "--help" || option == "-h") {
      // Only noted; parsing goes on, so a bad option after it still fails.
      options.help = true;
    } else if (option == "--script" || option == "--endpoint" || option == "--data-dir" ||
               option == "--platform" || option == "--screen" || option == "--log" ||
               option == "--connect-timeout" || option == "--stall-timeout" ||
               option == "--location" || option == "--screenshots" || option == "--gallery" ||
               option == "--seed" || option == "--ar-room") {
      auto given = value();
      if (!given) return fail(std::string(option) + " needs a value");
      if (option == "--script") options.script = std::filesystem::path(*given);
      if (option == "--screenshots") options.screenshots = std::filesystem::path(*given);
      if (option == "--endpoint") options.endpoint = std::string(*given);
      if (option == "--data-dir") options.dataDir = std::filesystem::path(*given);
      if (option == "--gallery") options.gallery = std::filesystem::path(*given);
      if (option == "--log") options.logFile = std::filesystem::path(*given);
      if (option == "--ar-room") {
        // Loading fails the parse with the loader's own message, prefixed with the option's name.
        Result<SimulatedRoom> room = loadSimulatedRoom(std::string(*given));
        if (!room) return fail("--ar-room: " + room.error());
        options.arRoom = std::move(room).value();
      }
      if (option == "--seed") {
        std::uint32_t seed = 0;
        const char* end = given->data() + given->size();
        const auto [stop, fault] = std::from_chars(given->data(), end, seed);
        // The whole text must be consumed: "12a" stops early, "-1" is no unsigned number, and
        // 4294967296 is reported as out of range.
        if (fault != std::errc() || stop != end) {
          return fail("--seed takes a whole number from 0 to 4294967295, not " +
                      std::string(*given));
        }
        options.seed = seed;
      }
      if (option == "--location") {
        options.location = parseLocationOption(*given);
        if (!options.location) {
          return fail("--location takes LAT,LON in degrees, not " + std::string(*given));
        }
      }
      if (option == "--connect-timeout" || option == "--stall-timeout") {
        // At most a day: the transfer library counts in milliseconds of a long.
        const auto seconds = parseScenarioNumber(*given);
        // Written as a negated comparison so that a NaN, which is not greater than zero, is
        // refused too. Exactly 86400 is still accepted.
        if (!seconds || !(*seconds > 0.0) || *seconds > kLongestTimeoutSeconds) {
          return fail(std::string(option) + " takes a positive number of seconds up to " +
                      std::to_string(static_cast<int>(kLongestTimeoutSeconds)) + ", not " +
                      std::string(*given));
        }
        (option == "--connect-timeout" ? options.connectTimeoutSeconds
                                       : options.stallTimeoutSeconds) = *seconds;
      }
      if (option == "--platform") {
        options.platformGiven = true;
        if (*given == "android") {
          options.platform = PlatformFlavour::Android;
        } else if (*given == "editor") {
          options.platform = PlatformFlavour::Editor;
        } else {
          return fail("--platform takes android or editor, not " + std::string(*given));
        }
      }
      if (option == "--screen") {
        const auto x = given->find('x');
        int width = 0;
        int height = 0;
        const char* end = given->data() + given->size();
        // The missing x is tested first, since the pointers after it are built from its position.
        // In "1080x1920" x is 4, so the width is read from the first four characters and the
        // height from the rest. Each number must end exactly where its part ends. An empty or
        // overflowing part leaves its variable at 0, which the tests for positive sizes then
        // refuse, as they do negative ones.
        if (x == std::string_view::npos ||
            std::from_chars(given->data(), given->data() + x, width).ptr != given->data() + x ||
            std::from_chars(given->data() + x + 1, end, height).ptr != end || width <= 0 ||
            height <= 0) {
          return fail("--screen takes WIDTHxHEIGHT, not " + std::string(*given));
        }
        options.screenGiven = true;
        options.screenWidth = width;
        options.screenHeight = height;
      }
    } else {
      // There are no positional arguments, so a stray word ends up here as well.
      return fail("unknown option " + std::string(option));
    }
  }
  return options;
}

}  // namespace habitaro
