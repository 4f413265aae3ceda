/*
 * Checks that preferences survive on disk and that a bad file neither stops the program nor gets
 * lost. Each instance loads its file when it is built and writes changes straight back, so the
 * tests make a second instance, or read the file, to see what was really saved. An unusable file
 * counts as empty, gives one warning and stays in place until the next write, which moves it aside
 * first. Messages go to a Log with a memory sink, where the tests also check that stored values do
 * not appear.
 */
#include "platform/preferences.h"
#include "platform/temporary_directory.h"
#include "support/files.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"

namespace habitaro {
namespace {

using testing::modeOf;
using testing::namesIn;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Written into corrupt files to prove their contents never reach the log.
constexpr std::string_view kSecretValue = "s3cr3t-refresh-token";

// The marker stands in for a file that cannot be read, so a comparison fails with a clear text
// instead of mistaking such a file for an empty one.
std::string contentsOf(const std::filesystem::path& file) {
  const auto bytes = readWholeFile(file);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void writeRaw(const std::filesystem::path& file, std::string_view contents) {
  std::ofstream(file, std::ios::binary) << contents;
}

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / "prefs.json";
    log_.addSink(sink_);
  }

  std::vector<LogEntry> entriesAt(LogLevel level) const {
    std::vector<LogEntry> found;
    for (const auto& entry : sink_->entries()) {
      if (entry.level == level) found.push_back(entry);
    }
    return found;
  }

  // Goes through entries of all levels, since a value could leak from a warning as easily as from
  // an error.
  void expectNoLoggedValue(std::string_view value) const {
    for (const auto& entry : sink_->entries())
      EXPECT_THAT(entry.text, Not(HasSubstr(value)));
  }

  TemporaryDirectory temporary_;
  // Depends on temporary_ being declared first, because members are initialised in that order.
  std::filesystem::path dir_ = temporary_.path();
  std::filesystem::path file_;
  Log log_;
  std::shared_ptr<MemoryLogSink> sink_ = std::make_shared<MemoryLogSink>();
};

TEST_F(PreferencesTest, ValuesSurviveANewInstance) {
  const std::string unicode =
      "S\xC3\xA9jour \xE2\x80\x94 \xE6\xA4\x85\xE5\xAD\x90 \xF0\x9F\x9B\x8B";
  const std::string awkward = "line\n\"quoted\" \\ back";
  {
    Preferences prefs(file_, log_);
    EXPECT_FALSE(prefs.hasKey("token"));
    prefs.setString("token", "abc");
    prefs.setString("token", "def");
    prefs.setString("room \xC3\xA9", unicode);
    prefs.setString("note", awkward);
    prefs.setString("gone", "x");
    prefs.deleteKey("gone");
    // Deleting a key that was never set must do nothing, and by the last check of this test it
    // must not log anything either.
    prefs.deleteKey("never-there");
  }
  // A fresh instance shares no memory with the first, so whatever it returns has come from the
  // file.
  Preferences reloaded(file_, log_);
  EXPECT_EQ(reloaded.file(), file_);
  EXPECT_EQ(reloaded.getString("token"), "def");
  EXPECT_EQ(reloaded.getString("room \xC3\xA9"), unicode);
  EXPECT_EQ(reloaded.getString("note"), awkward);
  EXPECT_FALSE(reloaded.hasKey("gone"));
  EXPECT_EQ(reloaded.getString("gone", "fallback"), "fallback");
  EXPECT_EQ(reloaded.getString("token", "fallback"), "def");
  EXPECT_TRUE(sink_->entries().empty());
}

TEST_F(PreferencesTest, DeleteAllEmptiesTheFileToo) {
  {
    Preferences prefs(file_, log_);
    prefs.setString("a", "1");
    prefs.setString("b", "2");
    prefs.deleteAll();
    EXPECT_FALSE(prefs.hasKey("a"));
  }
  // Clearing leaves a file holding an empty object; it does not remove the file.
  EXPECT_EQ(nlohmann::json::parse(contentsOf(file_)), nlohmann::json::object());
  EXPECT_FALSE(Preferences(file_, log_).hasKey("b"));
}

TEST_F(PreferencesTest, FileIsOwnerOnlyWhateverTheUmaskAndNoTemporaryRemains) {
  // With a umask of 0 the system takes no permission bits away, so the mode found later is the one
  // the code itself asked for. The umask belongs to the whole process and has to be put back.
  const mode_t previous = ::umask(0);
  {
    Preferences prefs(file_, log_);
    prefs.setString("token", "abc");
    prefs.setString("token", "abcd");
  }
  ::umask(previous);
  EXPECT_EQ(modeOf(file_), 0600u);
  EXPECT_THAT(namesIn(dir_), ElementsAre("prefs.json"));
}

TEST_F(PreferencesTest, MissingFileIsEmptyAndSilent) {
  Preferences prefs(file_, log_);
  EXPECT_EQ(prefs.getString("anything"), std::nullopt);
  EXPECT_TRUE(sink_->entries().empty());
  // Loading alone must not create the file; only a change does.
  EXPECT_FALSE(std::filesystem::exists(file_));
}

struct CorruptCase {
  const char* name;
  std::string contents;
};

// PreferencesTest already derives from ::testing::Test, so only the parameter interface is added.
// Using TestWithParam here would bring in that base a second time.
class PreferencesCorrupt : public PreferencesTest,
                           public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PreferencesCorrupt, ReadsEmptyWarnsAndKeepsTheFileAsideOnNextWrite) {
  const std::string& contents = GetParam().contents;
  writeRaw(file_, contents);

  Preferences prefs(file_, log_);
  EXPECT_FALSE(prefs.hasKey("token"));
  // In the NumberValue case "name" is a valid string beside a bad "token", and it is dropped too:
  // one bad member rejects the whole file.
  EXPECT_FALSE(prefs.hasKey("name"));
  const auto warnings = entriesAt(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0].text, HasSubstr(file_.string()));
  // Nothing is touched on disk until there is something to write.
  EXPECT_EQ(contentsOf(file_), contents);

  prefs.setString("fresh", "value");

  // The copy must match byte for byte, so that whatever the damaged file held can still be
  // recovered by hand.
  EXPECT_EQ(contentsOf(dir_ / "prefs.json.corrupt"), contents);
  EXPECT_EQ(nlohmann::json::parse(contentsOf(file_)), nlohmann::json({{"fresh", "value"}}));
  EXPECT_TRUE(entriesAt(LogLevel::Error).empty());
  expectNoLoggedValue(kSecretValue);
}

// The cases cover text that is not JSON, JSON of the wrong shape, values that are not strings,
// broken UTF-8 and numbers too large to represent. An empty file counts as corrupt as well, unlike
// a missing one, which loads silently.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesCorrupt,
    ::testing::Values(
        CorruptCase{"Garbage", "s3cr3t-refresh-token garbage \x01\x02"},
        CorruptCase{"Array", R"(["s3cr3t-refresh-token"])"},
        CorruptCase{"NumberValue", R"({"name": "s3cr3t-refresh-token", "token": 42})"},
        CorruptCase{"NestedValue", R"({"token": {"v": "s3cr3t-refresh-token"}})"},
        CorruptCase{"TruncatedJson", R"({"name": "x", "token": "s3cr3t-refresh-token)"},
        CorruptCase{"InvalidUtf8", "{\"token\": \"s3cr3t-refresh-token\xFF\"}"},
        CorruptCase{"EmptyFile", ""},
        // Found by the fuzzer: the parser throws another kind of exception for it.
        CorruptCase{"NumberBeyondRange", R"({"token": "s3cr3t-refresh-token", "n": 5E554})"},
        CorruptCase{"BareNumberBeyondRange", "5555555555555E554EEEEEEEE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesTest, EarlierCorruptCopyIsNotOverwritten) {
  writeRaw(dir_ / "prefs.json.corrupt", "first");
  writeRaw(file_, "second");

  Preferences prefs(file_, log_);
  prefs.setString("a", "1");

  EXPECT_EQ(contentsOf(dir_ / "prefs.json.corrupt"), "first");
  EXPECT_EQ(contentsOf(dir_ / "prefs.json.corrupt.1"), "second");
  // Set aside once only: later writes replace the good file.
  prefs.setString("a", "2");
  // Exactly three names: the second write made no further copy, and no temporary file was left.
  EXPECT_THAT(namesIn(dir_),
              ElementsAre("prefs.json", "prefs.json.corrupt", "prefs.json.corrupt.1"));
}

TEST_F(PreferencesTest, UnreadableFileIsTreatedAsCorrupt) {
  // A folder in the file's place cannot be read even by root, unlike a chmod 000 file.
  std::filesystem::create_directory(file_);

  Preferences prefs(file_, log_);
  ASSERT_EQ(entriesAt(LogLevel::Warning).size(), 1u);
  prefs.setString("a", "1");

  // The folder itself is moved to the .corrupt name, which frees the original name for a regular
  // file.
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "prefs.json.corrupt"));
  EXPECT_EQ(Preferences(file_, log_).getString("a"), "1");
}

TEST_F(PreferencesTest, FailedWriteLogsErrorKeepsValueAndDoesNotThrow) {
  // A regular file where the folder should be makes every write fail, for root as well.
  writeRaw(dir_ / "blocker", "");
  const auto file = dir_ / "blocker" / "prefs.json";
  Preferences prefs(file, log_);

  EXPECT_FALSE(prefs.setString("token", kSecretValue));
  EXPECT_FALSE(prefs.deleteAll());
  EXPECT_FALSE(prefs.setString("token", kSecretValue));
  EXPECT_FALSE(prefs.setString("token", kSecretValue)) << "the value held is still not saved";

  EXPECT_EQ(prefs.getString("token"), std::string(kSecretValue));
  const auto errors = entriesAt(LogLevel::Error);
  // Four calls fail but only three errors are logged. The last call sets a value that is already
  // held, so it adds no entry, yet it still returns false because that value has not reached the
  // disk.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_THAT(errors[0].text, HasSubstr(file.string()));
  expectNoLoggedValue(kSecretValue);
}

// A named pipe planted at the name would block an ordinary open for ever, waiting for a writer;
// it reads as an unusable file at once and is set aside on the next write like a corrupt one.
TEST_F(PreferencesTest, ANamedPipeInTheFilesPlaceNeverBlocksTheStart) {
  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
  // Loading runs on another thread so that the test can stop waiting after five seconds, which it
  // could not do if its own thread were stuck in the open.
  auto loading =
      std::async(std::launch::async, [&] { return Preferences(file_, log_).hasKey("a"); });
  if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Free the blocked open before failing, or the test would never end.
    std::ofstream unblock(file_);
    FAIL() << "opening the preferences waited on the pipe";
  }
  EXPECT_FALSE(loading.get());
  ASSERT_EQ(entriesAt(LogLevel::Warning).size(), 1u);
  EXPECT_THAT(entriesAt(LogLevel::Warning)[0].text, HasSubstr("not a regular file"));

  // A second instance is needed because the first lived only inside the async task. Its write has
  // to move the pipe away before a regular file can take the name.
  Preferences prefs(file_, log_);
  EXPECT_TRUE(prefs.setString("a", "1"));
  EXPECT_EQ(Preferences(file_, log_).getString("a"), "1");
}

TEST_F(PreferencesTest, AFileLargerThanTheLimitIsNotReadButSetAside) {
  {
    std::ofstream grown(file_, std::ios::binary);
    // Seeking to the limit and writing one byte there makes the file exactly one byte too long,
    // the smallest size that has to be refused.
    grown.seekp(static_cast<std::streamoff>(Preferences::kMaxFileBytes));
    grown.put('}');  // sparse: nothing of the size is written to disk
  }
  Preferences prefs(file_, log_);
  ASSERT_EQ(entriesAt(LogLevel::Warning).size(), 1u);
  EXPECT_THAT(entriesAt(LogLevel::Warning)[0].text, HasSubstr("more than"));
  EXPECT_TRUE(prefs.setString("a", "1"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "prefs.json.corrupt"));
}

}  // namespace
}  // namespace habitaro
