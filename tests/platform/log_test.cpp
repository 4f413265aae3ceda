/*
 * Checks the path of a log entry from the Log through masking and shortening to its sinks. Log
 * hides the registered secrets first, then cuts entries that are too long, and passes the result
 * to each sink in turn. Most Log tests read that result back from a MemoryLogSink, while the
 * console and JSON lines sinks are mainly written to directly to check their output format.
 * Secrets must be registered before the entry is written, since masking happens at that moment.
 */
#include "platform/log.h"
#include "platform/temporary_directory.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace habitaro {
namespace {

using ::testing::HasSubstr;

class LogTempDir : public ::testing::Test {
 protected:
  TemporaryDirectory temporary_;
  // Initialised from temporary_, so it has to stay declared after it; members are built in order
  // of declaration.
  std::filesystem::path dir_ = temporary_.path();
};

// Splits on newlines alone, so an entry that let a raw newline through would show up as an extra
// line and break the counts in the tests.
std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Fails on every entry, to show that one broken sink does not silence the others.
class ThrowingSink : public LogSink {
 public:
  void write(const LogEntry&) override { throw std::runtime_error("disk full"); }
};

TEST(LogLevelName, SpellsEveryLevel) {
  EXPECT_EQ(logLevelName(LogLevel::Info), "info");
  EXPECT_EQ(logLevelName(LogLevel::Warning), "warning");
  EXPECT_EQ(logLevelName(LogLevel::Error), "error");
}

TEST(Log, EveryEntryReachesEverySinkInOrderWithItsLevel) {
  Log log;
  auto first = std::make_shared<MemoryLogSink>();
  auto second = std::make_shared<MemoryLogSink>();
  log.addSink(first);
  // Sits between the two memory sinks, so `second` gets its entries only if the exception is
  // caught for each sink and the loop goes on.
  log.addSink(std::make_shared<ThrowingSink>());
  log.addSink(second);

  log.info("one");
  log.warning("two");
  log.error("three");
  log.write(LogLevel::Warning, "four");

  const std::vector<std::pair<LogLevel, std::string>> expected = {{LogLevel::Info, "one"},
                                                                  {LogLevel::Warning, "two"},
                                                                  {LogLevel::Error, "three"},
                                                                  {LogLevel::Warning, "four"}};
  for (const auto* sink : {first.get(), second.get()}) {
    ASSERT_EQ(sink->entries().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(sink->entries()[i].level, expected[i].first) << i;
      EXPECT_EQ(sink->entries()[i].text, expected[i].second) << i;
    }
  }
  first->clear();
  EXPECT_TRUE(first->entries().empty());
  EXPECT_EQ(second->entries().size(), expected.size());
}

// Line breaks inside an entry are written as the visible characters \n and \r. Otherwise the third
// entry would put a line on the console that looks like a separate info entry.
TEST(ConsoleLogSink, InfoToOutOthersToErrOneLineEachWithLevelPrefix) {
  std::ostringstream out;
  std::ostringstream err;
  ConsoleLogSink sink(out, err);
  sink.write({LogLevel::Info, "ready"});
  sink.write({LogLevel::Warning, "slow\nframe"});
  sink.write({LogLevel::Error, "failed\r\n[info] forged"});

  EXPECT_EQ(out.str(), "[info] ready\n");
  EXPECT_EQ(err.str(), "[warning] slow\\nframe\n[error] failed\\r\\n[info] forged\n");
}

TEST_F(LogTempDir, JsonLinesFileHoldsOneValidObjectPerEntryAndAppends) {
  const std::vector<LogEntry> entries = {
      {LogLevel::Info, "plain"},
      {LogLevel::Warning, R"(say "hi" to C:\path\)"},
      {LogLevel::Error, "line one\nline two\r\tend"},
      {LogLevel::Info,
       "Fauteuil \xC2\xAB \xC3\x96land \xC2\xBB \xE6\xA4\x85\xE5\xAD\x90 \xF0\x9F\x9B\x8B"},
      {LogLevel::Info, std::string("nul\0byte", 8)},
  };
  const auto file = dir_ / "log.jsonl";
  {
    JsonLinesLogSink sink(file);
    // Writes all but the last entry, which is left for the second sink. Adding 1 to i avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
      sink.write(entries[i]);
  }
  {
    // A second run appends to the same file rather than replacing it.
    JsonLinesLogSink sink(file);
    sink.write(entries.back());
    // Flushed per entry: the line is on disk while the sink is still open.
    EXPECT_EQ(readLines(file).size(), entries.size());
  }

  const auto lines = readLines(file);
  ASSERT_EQ(lines.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto object = nlohmann::json::parse(lines[i]);
    ASSERT_TRUE(object.is_object());
    EXPECT_EQ(object.size(), 2u);
    EXPECT_EQ(object.at("level"), logLevelName(entries[i].level));
    EXPECT_EQ(object.at("text"), entries[i].text);
  }
  // Fixes the exact spelling and member order as well, which the parsed comparison above would not
  // notice.
  EXPECT_EQ(lines[0], R"({"level":"info","text":"plain"})");
}

TEST_F(LogTempDir, JsonLinesReplacesInvalidUtf8InsteadOfFailing) {
  const auto file = dir_ / "log.jsonl";
  JsonLinesLogSink sink(file);
  // Neither byte can occur in UTF-8, and each is replaced by its own U+FFFD, so the line remains
  // valid JSON and the words around them survive.
  sink.write({LogLevel::Error, "bad \xFF\xFE bytes"});

  const auto lines = readLines(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(lines[0]).at("text"), "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
}

TEST_F(LogTempDir, JsonLinesSinkThatCannotOpenItsFileThrowsNamingIt) {
  // The parent folder does not exist and the sink does not create it, so opening fails. The error
  // must appear in the constructor, not at the first write.
  const auto file = dir_ / "missing-folder" / "log.jsonl";
  try {
    JsonLinesLogSink sink(file);
    FAIL() << "expected std::runtime_error";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr(file.string()));
  }
}

struct MaskCase {
  const char* name;
  std::vector<std::string> secrets;
  std::string text;
  std::string expected;
};

class LogSecretMasking : public ::testing::TestWithParam<MaskCase> {};

TEST_P(LogSecretMasking, HidesEveryOccurrenceBeforeAnySinkSeesIt) {
  const MaskCase& c = GetParam();
  Log log;
  auto sink = std::make_shared<MemoryLogSink>();
  log.addSink(sink);
  for (const auto& secret : c.secrets)
    log.addSecret(secret);

  log.warning(c.text);

  ASSERT_EQ(sink->entries().size(), 1u);
  EXPECT_EQ(sink->entries()[0].text, c.expected);
}

// Matches that overlap merge into a single mask: "aba" occurs at offsets 1 and 3 of "xababay", and
// the joined range becomes one ***. Longer and shorter secrets give the same result in either
// order, so no tail such as "def" is left behind. A secret is also found in its JSON-escaped and
// percent-encoded spellings. An empty secret and the word "none" are ignored, which keeps ordinary
// text readable.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogSecretMasking,
    ::testing::Values(
        MaskCase{"NoSecrets", {}, "token=abc", "token=abc"},
        MaskCase{"Single", {"hunter2"}, "password=hunter2!", "password=***!"},
        MaskCase{"EveryOccurrence", {"tok"}, "tok, tok and tok", "***, *** and ***"},
        MaskCase{"OverlappingOccurrences", {"aba"}, "xababay", "x***y"},
        MaskCase{"ShorterAddedFirst", {"abc", "abcdef"}, "k=abcdef k=abc", "k=*** k=***"},
        MaskCase{"LongerAddedFirst", {"abcdef", "abc"}, "k=abcdef k=abc", "k=*** k=***"},
        MaskCase{"SecretsOverlapEachOther", {"abcd", "cdef"}, "-abcdef-", "-***-"},
        MaskCase{"WholeText", {"s3cret"}, "s3cret", "***"},
        MaskCase{"JsonEscapedInBody",
                 {"pa\"ss\\word"},
                 R"({"password":"pa\"ss\\word"})",
                 R"({"password":"***"})"},
        // The body writer replaces each byte of a cut-off UTF-8 sequence on its own.
        MaskCase{"InvalidUtf8AsTheBodyWriterSpellsIt",
                 {"pa\xE2\x82"
                  "ss"},
                 R"({"password":"pa)"
                 "\xEF\xBF\xBD\xEF\xBF\xBD"
                 R"(ss"})",
                 R"({"password":"***"})"},
        MaskCase{"PercentEncodedInUrl",
                 {"p@ss word"},
                 "/login?pw=p%40ss%20word&x=1",
                 "/login?pw=***&x=1"},
        MaskCase{"EmptyAndNoneIgnored", {"", "none"}, "none of it", "none of it"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogSecrets, RemovedSecretIsNoLongerMaskedOthersStillAre) {
  Log log;
  auto sink = std::make_shared<MemoryLogSink>();
  log.addSink(sink);
  log.addSecret("old-token");
  log.addSecret("password1");
  // Removal affects only entries written from now on, and only this secret.
  log.removeSecret("old-token");

  log.info("old-token password1");

  ASSERT_EQ(sink->entries().size(), 1u);
  EXPECT_EQ(sink->entries()[0].text, "old-token ***");
}

// A long entry keeps its head and its real length; a secret across the cut, or just past it,
// leaves none of its characters behind, and the cut never splits a character.
TEST(LogLongEntries, AreCutAfterMaskingBetweenCharactersWithTheirRealLength) {
  Log log;
  auto sink = std::make_shared<MemoryLogSink>();
  log.addSink(sink);
  const std::string token = "Tk9a8b7c6d5e4f3g";
  log.addSecret(token);
  const std::size_t cut = Log::kMaxEntryBytes;

  // The token is 16 bytes long and starts 10 bytes before the cut, so cutting before masking would
  // leave its first 10 characters in the log.
  const std::string acrossTheCut = std::string(cut - 10, 'x') + token + std::string(20, 'y');
  // The two bytes of this character lie at cut - 1 and cut. Only the first would fit, so the whole
  // character is dropped.
  const std::string eAcuteAtTheCut = std::string(cut - 1, 'x') + "\xC3\xA9" + "tail";
  const std::string huge(20u << 20, 'z');
  log.info(acrossTheCut);
  log.info(eAcuteAtTheCut);
  log.info(huge);

  ASSERT_EQ(sink->entries().size(), 3u);
  const std::string& first = sink->entries()[0].text;
  // The text ends with the mask; nothing of the y tail is kept. The length reported is that of the
  // text as it was passed in, cut + 26 bytes, before masking shortened it.
  EXPECT_EQ(first, std::string(cut - 10, 'x') + "*** [... entry cut: " +
                       std::to_string(acrossTheCut.size()) + " bytes in all]");
  // Looks for every beginning of the token from three characters up, since a token cut in two
  // would leave its head behind.
  for (std::size_t length = 3; length <= token.size(); ++length)
    EXPECT_THAT(first, ::testing::Not(HasSubstr(token.substr(0, length))));
  EXPECT_EQ(sink->entries()[1].text, std::string(cut - 1, 'x') + " [... entry cut: " +
                                         std::to_string(eAcuteAtTheCut.size()) + " bytes in all]");
  // The margin of 64 bytes is room for the notice that is added after the cut.
  EXPECT_LT(sink->entries()[2].text.size(), cut + 64);
  EXPECT_THAT(sink->entries()[2].text, HasSubstr(std::to_string(huge.size()) + " bytes in all"));
}

TEST_F(LogTempDir, SecretsNeverReachTheFile) {
  const auto file = dir_ / "log.jsonl";
  Log log;
  log.addSink(std::make_shared<JsonLinesLogSink>(file));
  log.addSecret("eyJhbGciOi.secret");
  log.error("refresh failed for eyJhbGciOi.secret");

  std::ifstream in(file);
  const std::string contents((std::istreambuf_iterator<char>(in)), {});
  // The message has no "secret" outside the token, so finding the word would mean that part of the
  // token got through. The file can be read while the sink is open because each entry is flushed.
  EXPECT_THAT(contents, ::testing::Not(HasSubstr("secret")));
  EXPECT_THAT(contents, HasSubstr("refresh failed for ***"));
}

}  // namespace
}  // namespace habitaro
