/*
 * Checks the words of a scenario command before it is acted on. One table gives each command its
 * stage, the kinds of its fixed arguments and, where kinds are not enough, a function for the
 * rest. checkScenarioCommand goes from the general to the specific: known name, number of
 * arguments, kind of each fixed argument, then the extra function, which can therefore rely on the
 * earlier steps. A problem comes back as text and nullopt means there is none. The checks use the
 * same number parsers that are offered to callers, so a word that passes as a number can be parsed
 * again without a new test.
 */
#include "main/scenario_commands.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <map>

namespace habitaro {
namespace {

// Argument kinds a command table entry checks.
enum class Arg { Word, Number, Integer, Text, YesNo, OnOff, Optional };

// Tests one word against one kind. Word, Text and Optional fall to the default and accept
// anything, so a limit on such a word has to come from the command's own check function.
std::optional<std::string> checkArg(Arg kind, const std::string& word) {
  switch (kind) {
    case Arg::Number:
      if (!parseScenarioNumber(word)) return "expected a number, found \"" + word + "\"";
      break;
    case Arg::Integer:
      if (!parseScenarioInteger(word)) return "expected a whole number, found \"" + word + "\"";
      break;
    case Arg::YesNo:
      if (word != "yes" && word != "no") return "expected yes or no, found \"" + word + "\"";
      break;
    case Arg::OnOff:
      if (word != "on" && word != "off") return "expected on or off, found \"" + word + "\"";
      break;
    default:
      break;
  }
  return std::nullopt;
}

// The word at `index`, when given, is one of `choices`.
std::optional<std::string> oneOf(const ScenarioCommand& command, std::size_t index,
                                 std::initializer_list<const char*> choices) {
  // A missing word passes here; whether it may be missing is settled by the argument count.
  if (index >= command.argCount()) return std::nullopt;
  for (const char* choice : choices) {
    if (command.arg(index) == choice) return std::nullopt;
  }
  return "unknown option \"" + command.arg(index) + "\"";
}

// location LAT LON | off | fail | slow SECONDS LAT LON
std::optional<std::string> checkLocation(const ScenarioCommand& command) {
  // Reading the first word needs no test, because the table entry asks for at least one.
  const std::string& form = command.arg(0);
  if (form == "off" || form == "fail") {
    if (command.argCount() != 1) return "location " + form + " takes no more words";
    return std::nullopt;
  }
  const bool slow = form == "slow";
  // The word "slow" itself is skipped, while in the plain form the first word is already the
  // latitude.
  const std::size_t first = slow ? 1 : 0;
  if (command.argCount() != (slow ? 4u : 2u)) {
    return slow ? "location slow takes SECONDS LAT LON"
                : "location takes LAT LON, off, fail or slow";
  }
  // Holds only the numeric words, so the positions shift with the form: "slow 2 33.5 -7.5" gives
  // {2, 33.5, -7.5} with the latitude at 1, and "33.5 -7.5" has it at 0.
  std::vector<double> numbers;
  for (std::size_t i = first; i < command.argCount(); ++i) {
    const auto value = parseScenarioNumber(command.arg(i));
    if (!value) return "expected a number, found \"" + command.arg(i) + "\"";
    numbers.push_back(*value);
  }
  if (slow && numbers[0] < 0.0) return "location slow takes zero or more seconds";
  const double latitude = numbers[slow ? 1 : 0];
  const double longitude = numbers[slow ? 2 : 1];
  if (!isLatitude(latitude)) return "a latitude lies within -90 and 90";
  if (!isLongitude(longitude)) return "a longitude lies within -180 and 180";
  return std::nullopt;
}

// glide SECONDS ID X Y [ID X Y]...
std::optional<std::string> checkGlide(const ScenarioCommand& command) {
  // The table asks for at least four words, so the subtraction cannot wrap below zero. Two touches
  // make 7 words and 6 % 3 is 0; with 6 words, 5 % 3 is 2 and the command is refused.
  if ((command.argCount() - 1) % 3 != 0) return "glide takes SECONDS then ID X Y for each touch";
  // Dereferenced without a test because the table has already checked this word as a Number.
  if (*parseScenarioNumber(command.arg(0)) < 0.0) return "glide takes zero or more seconds";
  for (std::size_t i = 1; i < command.argCount(); i += 3) {
    if (auto problem = checkArg(Arg::Integer, command.arg(i))) return problem;
    for (std::size_t j = i + 1; j < i + 3; ++j) {
      if (auto problem = checkArg(Arg::Number, command.arg(j))) return problem;
    }
    // Compares this ID with those of the earlier groups, which passed the Integer check on earlier
    // rounds. Values are compared, not spellings, so 1 and 01 count as the same touch.
    for (std::size_t k = 1; k < i; k += 3) {
      if (*parseScenarioInteger(command.arg(k)) == *parseScenarioInteger(command.arg(i))) {
        return "glide names touch " + command.arg(i) + " twice";
      }
    }
  }
  return std::nullopt;
}

// mouse down X Y | move X Y | up
std::optional<std::string> checkMouse(const ScenarioCommand& command) {
  if (auto problem = oneOf(command, 0, {"down", "move", "up"})) return problem;
  // The count includes the action word: down and move come with X and Y, up stands alone.
  const std::size_t wanted = command.arg(0) == "up" ? 1 : 3;
  if (command.argCount() != wanted) return "mouse " + command.arg(0) + " takes X Y";
  for (std::size_t i = 1; i < wanted; ++i) {
    if (auto problem = checkArg(Arg::Number, command.arg(i))) return problem;
  }
  return std::nullopt;
}

// touch ID down X Y | ID move X Y | ID up
std::optional<std::string> checkTouch(const ScenarioCommand& command) {
  if (auto problem = oneOf(command, 1, {"down", "move", "up"})) return problem;
  // Counts the ID and the action too, so down and move need 4 words and up needs 2. The table has
  // already made sure of those first two.
  const std::size_t wanted = command.arg(1) == "up" ? 2 : 4;
  if (command.argCount() != wanted) return "touch ID " + command.arg(1) + " takes X Y";
  for (std::size_t i = 2; i < wanted; ++i) {
    if (auto problem = checkArg(Arg::Number, command.arg(i))) return problem;
  }
  return std::nullopt;
}

// A tolerance, the optional last argument at `index`, is zero or more.
template <std::size_t index>
std::optional<std::string> checkTolerance(const ScenarioCommand& command) {
  // The index is a template parameter so that each use is a plain function that fits the WordCheck
  // pointer. For expect-position it is 4: five words mean a tolerance was given as the last one,
  // four mean the handler's default applies.
  if (command.argCount() == index + 1 && *parseScenarioNumber(command.arg(index)) < 0.0) {
    return "a tolerance is zero or more";
  }
  return std::nullopt;
}

// expect-log [LEVEL] TEXT
std::optional<std::string> checkLogExpectation(const ScenarioCommand& command) {
  // Only the number of words tells the forms apart: a single word is the text, even if it reads
  // "error".
  if (command.argCount() == 2) return oneOf(command, 0, {"info", "warning", "error"});
  if (command.argCount() != 1) return "expect-log takes [LEVEL] TEXT";
  return std::nullopt;
}

// expect-progress VALUE [TOL] | hidden
std::optional<std::string> checkProgress(const ScenarioCommand& command) {
  if (command.arg(0) == "hidden") {
    if (command.argCount() != 1) return "expect-progress hidden takes no more words";
    return std::nullopt;
  }
  // The table can only call the first argument a Word, since it may be "hidden", so this is where
  // VALUE is found to be a number.
  for (std::size_t i = 0; i < command.argCount(); ++i) {
    if (auto problem = checkArg(Arg::Number, command.arg(i))) return problem;
  }
  return std::nullopt;
}

using WordCheck = std::optional<std::string> (*)(const ScenarioCommand&);

// One row of the command table. Optional is a marker and not an argument of its own: {Number,
// Optional} takes no word or one. Rows are filled in by position, so a row that names a check
// function has to spell out `variadic` as well.
struct CommandSpec {
  CommandStage stage;
  std::vector<Arg> args;  // a trailing Optional makes the previous argument optional
  bool variadic = false;  // any number of words after the fixed ones
  // What the argument kinds cannot say (choices of words, forms, ranges); run once they hold.
  WordCheck words = nullptr;
};

// Built on the first call and shared from then on. The map keeps its keys sorted, which is what
// gives scenarioCommandNames its order. A new row also needs a handler of the same name in
// ScenarioRunner::commandHandlers().
const std::map<std::string, CommandSpec>& commandTable() {
  using enum Arg;
  using enum CommandStage;
  static const std::map<std::string, CommandSpec> table = {
      {"pref", {BeforeLaunch, {Word, Text}}},
      {"platform",
       {BeforeLaunch,
        {Word},
        false,
        [](const ScenarioCommand& c) {
          return oneOf(c, 0, {"android", "editor"});
        }}},
      {"screen", {BeforeLaunch, {Integer, Integer, Integer, Optional}}},
      {"location", {BeforeLaunch, {Word}, true, checkLocation}},
      {"permission",
       {BeforeLaunch,
        {Word, Word},
        false,
        [](const ScenarioCommand& c) {
          if (auto problem = oneOf(c, 0, {"location"})) return problem;
          return oneOf(c, 1, {"granted", "ask-grant", "ask-deny", "ask-deny-forever"});
        }}},
      {"vibration", {BeforeLaunch, {YesNo}}},
      {"ar-room", {BeforeLaunch, {Text}}},
      {"launch", {BeforeLaunch, {}}},
      {"dt", {Running, {Number}}},
      {"frames", {Running, {Integer}}},
      {"wait", {Running, {Number}}},
      {"wait-net", {Running, {Number, Optional}}},
      {"tap", {Running, {Text}}},
      {"type", {Running, {Text, Text}}},
      {"select", {Running, {Text, Integer}}},
      {"toggle", {Running, {Text, OnOff}}},
      {"touch", {Running, {Integer, Word}, true, checkTouch}},
      {"glide", {Running, {Number, Integer, Number, Number}, true, checkGlide}},
      {"mouse", {Running, {Word}, true, checkMouse}},
      {"key",
       {Running,
        {Word, Word},
        false,
        [](const ScenarioCommand& c) {
          if (auto problem = oneOf(c, 0, {"down", "up"})) return problem;
          // The key handler dereferences the result of keyFromName without a test, so a name added
          // here must be known there too.
          return oneOf(c, 1, {"escape", "a", "s"});
        }}},
      {"pick-image", {Running, {Text}}},
      {"ar-camera", {Running, {Number, Number, Number, Number, Number}}},
      {"screenshot", {Running, {Text}}},
      {"dump", {Running, {Text, Optional}}},
      {"expect-page", {Running, {Text}}},
      {"expect-history", {Running, {}, true}},
      {"expect-mode",
       {Running,
        {Word},
        false,
        [](const ScenarioCommand& c) {
          return oneOf(c, 0, {"ui", "ar", "viewer"});
        }}},
      {"expect-active", {Running, {Text, YesNo}}},
      {"expect-text", {Running, {Text, Text}}},
      {"expect-toast", {Running, {Text}}},
      {"expect-green-toast", {Running, {Text}}},
      {"expect-no-toast", {Running, {}}},
      {"expect-no-green-toast", {Running, {}}},
      {"expect-loading", {Running, {YesNo}}},
      {"expect-children", {Running, {Text, Integer}}},
      {"expect-pref", {Running, {Word, Text}}},
      {"expect-log", {Running, {Text}, true, checkLogExpectation}},
      {"expect-no-log", {Running, {Text}}},
      {"expect-requests", {Running, {Integer}}},
      {"expect-vibrations", {Running, {Integer}}},
      {"expect-opened-url", {Running, {Text}}},
      {"expect-progress", {Running, {Word, Number, Optional}, false, checkProgress}},
      {"expect-model-downloads", {Running, {Integer}}},
      {"expect-frame-rate", {Running, {Integer}}},
      {"expect-position",
       {Running, {Text, Number, Number, Number, Number, Optional}, false, checkTolerance<4>}},
      {"expect-scale", {Running, {Text, Number, Number, Optional}, false, checkTolerance<2>}},
      {"expect-yaw", {Running, {Text, Number, Number, Optional}, false, checkTolerance<2>}},
      {"expect-layer", {Running, {Text, Text}}},
      {"expect-planes",
       {Running,
        {Word},
        false,
        [](const ScenarioCommand& c) {
          return oneOf(c, 0, {"shown", "hidden"});
        }}},
      {"expect-selected", {Running, {Text}}},
  };
  return table;
}

}  // namespace

std::optional<double> parseScenarioNumber(std::string_view word) {
  double value = 0.0;
  const char* end = word.data() + word.size();
  auto [ptr, error] = std::from_chars(word.data(), end, value);
  // Comparing ptr with end refuses left-over characters, as in "5s". The isfinite test is needed
  // because from_chars reads "inf" and "nan" without reporting an error.
  if (error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Reads a decimal whole number that must fill the word: "3.0" is refused because reading stops at
// the point. A value too large for long long is reported by from_chars and refused as well.
std::optional<long long> parseScenarioInteger(const std::string& word) {
  long long value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, error] = std::from_chars(word.data(), end, value);
  if (error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<CommandStage> scenarioCommandStage(const std::string& name) {
  auto found = commandTable().find(name);
  if (found == commandTable().end()) return std::nullopt;
  return found->second.stage;
}

std::optional<std::string> checkScenarioCommand(const ScenarioCommand& command) {
  auto found = commandTable().find(command.name());
  if (found == commandTable().end()) return "unknown command \"" + command.name() + "\"";
  const CommandSpec& spec = found->second;
  std::size_t required = spec.args.size();
  const bool lastOptional = !spec.args.empty() && spec.args.back() == Arg::Optional;
  // Two entries go: the marker and the argument it makes optional. For screen, with three Integers
  // and the marker, required is 4 - 2 = 2 and maximum is 4 - 1 = 3.
  if (lastOptional) required -= 2;
  const std::size_t maximum = lastOptional ? spec.args.size() - 1 : spec.args.size();
  const std::size_t given = command.argCount();
  // A variadic command has no upper limit here, only the minimum that its check function may count
  // on.
  if (given < required || (!spec.variadic && given > maximum)) {
    return "\"" + command.name() + "\" takes " +
           (required == maximum ? std::to_string(required)
                                : std::to_string(required) + " to " + std::to_string(maximum)) +
           " argument(s), found " + std::to_string(given);
  }
  // Stopping at `maximum` keeps the loop off the Optional marker and off the extra words of a
  // variadic command, for which spec.args has no entry.
  for (std::size_t i = 0; i < given && i < maximum; ++i) {
    if (auto problem = checkArg(spec.args[i], command.arg(i))) return problem;
  }
  // Comes last because the check functions read and dereference words that the count and kind
  // checks have vouched for.
  return spec.words ? spec.words(command) : std::nullopt;
}

std::vector<std::string> scenarioCommandNames() {
  std::vector<std::string> names;
  for (const auto& [name, spec] : commandTable())
    names.push_back(name);
  return names;
}

}  // namespace habitaro
