/*
 * Checks which links may leave the app and what is reported about those that are tried. urlRefusal
 * judges the text alone, RecordingUrlOpener keeps a record of the attempts, and DesktopUrlOpener
 * starts a program, here a shell script in a temporary folder. A true result from open() is not
 * yet the outcome: the program's exit status arrives later through lastState(), which the tests
 * poll. A MemoryLogSink catches the log entries, so each refusal or failure can be matched to its
 * message.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/device/desktop_url_opener.h"
#include "platform/device/stand_in_devices.h"
#include "platform/device/url_policy.h"
#include "platform/log.h"
#include "platform/temporary_directory.h"

namespace habitaro {
namespace {

using ::testing::HasSubstr;

// urlRefusal returns a reason, so no value means allowed. Spaces within a link pass, as does a
// bare "mailto:", while a leading space, a query part, control characters and an upper-case scheme
// are refused.
TEST(UrlPolicyTest, OnlyPlainMailAndPhoneLinksMayBeOpened) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"mailto:shop@x.ma", true},
      {"mailto:dar tazi@x.ma", true},
      {"mailto:", true},
      {"tel://+212 522 44 08 39", true},
      {"tel:0522", true},
      {"mailto:a@b.c?attach=/etc/passwd", false},
      {"mailto:a@b.c\nBcc: x@y.z", false},
      {"tel://1\r2", false},
      {"tel://1\x7f", false},
      {"https://habitaro.app", false},
      {"file:///etc/passwd", false},
      {"MAILTO:a@b.c", false},
      {"--help", false},
      {"", false},
      {" mailto:a@b.c", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!urlRefusal(c.url).has_value(), c.allowed) << c.url;
  }
}

TEST(RecordingUrlOpenerTest, RemembersEveryUrlAndAnswersLikeTheDesktop) {
  Log log;
  auto memory = std::make_shared<MemoryLogSink>();
  log.addSink(memory);
  RecordingUrlOpener opener(&log);
  EXPECT_EQ(opener.lastUrl(), "");
  EXPECT_TRUE(opener.open("tel://1 2"));
  EXPECT_EQ(opener.lastUrl(), "tel://1 2");
  EXPECT_FALSE(opener.open("https://x.y"));
  EXPECT_EQ(opener.lastUrl(), "https://x.y");
  // Counts only accepted links: two were tried and one refused. lastUrl() follows the refused one
  // as well.
  EXPECT_EQ(opener.opened(), 1);
  ASSERT_EQ(memory->entries().size(), 1u);
  EXPECT_EQ(memory->entries()[0].level, LogLevel::Warning);
  EXPECT_THAT(memory->entries()[0].text, HasSubstr("https://x.y"));
}

// The desktop opener starts a stand-in for xdg-open that writes down the arguments it got.
class DesktopUrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.addSink(memory);
    program = folder.path() / "fake-open";
    std::ofstream script(program);
    // The script writes its argument count and first argument to a temporary name, then renames
    // the file. received() waits for the final name, so it cannot read a half-written result.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.out.tmp\"\nmv \"$0.out.tmp\" "
              "\"$0.out\"\n";
    // Closed before the program is started, because Linux refuses to execute a file that is still
    // open for writing.
    script.close();
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }
  // What the program wrote, once it has run; empty after two seconds without it.
  std::string received() {
    const auto out = std::filesystem::path(program.string() + ".out");
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream file(out);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  TemporaryDirectory folder;
  std::filesystem::path program;
  Log log;
  std::shared_ptr<MemoryLogSink> memory = std::make_shared<MemoryLogSink>();
};

TEST_F(DesktopUrlOpenerTest, TheUrlReachesTheProgramAsOneUninterpretedArgument) {
  DesktopUrlOpener opener(log, program.string());
  const std::string url = "tel://+212 522 $(touch pwned) `id` ; | * 'x'";
  ASSERT_TRUE(opener.open(url));
  // The leading 1 is the argument count: the spaces did not split the link, and the quotes and
  // substitutions arrived as plain text.
  EXPECT_EQ(received(), "1\n" + url + "\n");
  EXPECT_EQ(opener.lastUrl(), url);
  // A relative path, since a shell that ran the substitution would have created the file in its
  // working directory.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(DesktopUrlOpenerTest, RefusedUrlsStartNothingAndAreLogged) {
  DesktopUrlOpener opener(log, program.string());
  EXPECT_FALSE(opener.open("https://example.invalid/"));
  EXPECT_FALSE(opener.open("mailto:a@b.c?attach=/etc/passwd"));
  // There is no event to wait for when nothing starts, so this gives a wrongly started script time
  // to leave its file.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(program.string() + ".out"));
  ASSERT_EQ(memory->entries().size(), 2u);
  EXPECT_EQ(memory->entries()[1].level, LogLevel::Warning);
  EXPECT_EQ(opener.lastUrl(), "mailto:a@b.c?attach=/etc/passwd");
}

TEST_F(DesktopUrlOpenerTest, AMissingProgramIsReportedAsFailure) {
  DesktopUrlOpener opener(log, (folder.path() / "no-such-program").string());
  EXPECT_FALSE(opener.open("mailto:a@b.c"));
  // A program that cannot be started is known as failed when open() returns, and is logged as an
  // error. A program that starts and then fails gives a warning, as the next test shows.
  EXPECT_EQ(opener.lastState(), UrlOpenState::Failed);
  ASSERT_EQ(memory->entries().size(), 1u);
  EXPECT_EQ(memory->entries()[0].level, LogLevel::Error);
}

// The opener program's exit status is the desktop's answer: xdg-open exits with 3 when no program
// handles the link's scheme, 4 when that program failed.
TEST_F(DesktopUrlOpenerTest, TheProgramsExitStatusTellsWhetherTheLinkWasOpened) {
  const struct {
    const char* body;
    UrlOpenState state;
    const char* logged;
  } cases[] = {
      {"exit 0", UrlOpenState::Opened, nullptr},
      {"exit 3", UrlOpenState::Failed, "exited with status 3"},
      {"kill -9 $$", UrlOpenState::Failed, "ended by signal 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    {
      // Rewriting the existing file keeps the execute permission given in SetUp, and the block
      // closes it before it is run.
      std::ofstream script(program);
      script << "#!/bin/sh\n" << c.body << "\n";
    }
    // The sink is shared by the cases, so earlier entries would spoil the count below.
    memory->clear();
    DesktopUrlOpener opener(log, program.string());
    ASSERT_TRUE(opener.open("tel://0522"));
    UrlOpenState state = opener.lastState();
    // Waits at most about five seconds (500 times 10 ms) for the program to end; a state still at
    // Opening then fails the comparison.
    for (int i = 0; i < 500 && state == UrlOpenState::Opening; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      state = opener.lastState();
    }
    EXPECT_EQ(state, c.state);
    if (c.logged) {
      ASSERT_EQ(memory->entries().size(), 1u);
      EXPECT_EQ(memory->entries()[0].level, LogLevel::Warning);
      EXPECT_THAT(memory->entries()[0].text, HasSubstr("tel://0522"));
      EXPECT_THAT(memory->entries()[0].text, HasSubstr(c.logged));
    } else {
      EXPECT_TRUE(memory->entries().empty());
    }
  }
}

}  // namespace
}  // namespace habitaro
