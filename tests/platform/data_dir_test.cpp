/*
 * Checks file storage under one root folder against a real file system: creation of the root and
 * its permission bits, which names are accepted, writing, reading and removal, and what a failed
 * atomic write leaves behind. The fixture hands out a temporary folder, and the tests build a
 * DataDirectory on it or on a path below it. Many results are then checked on disk through modeOf,
 * namesIn and readWholeFile, so a wrong return value cannot hide a wrong effect. Two tests call
 * writeFileAtomically directly to reach its failure paths and error text.
 */
#include "platform/data_dir.h"
#include "platform/temporary_directory.h"
#include "support/files.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/atomic_file.h"

namespace habitaro {
namespace {

using testing::modeOf;
using testing::namesIn;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

class DataDirectoryTest : public ::testing::Test {
 protected:
  TemporaryDirectory temporary_;
  // Initialised from temporary_, so it has to stay declared after it.
  std::filesystem::path dir_ = temporary_.path();
};

TEST_F(DataDirectoryTest, CreatesMissingRootAndParentsOwnerOnly) {
  const auto root = dir_ / "home" / "habitaro";
  const DataDirectory data(root);
  EXPECT_EQ(data.root(), root);
  ASSERT_TRUE(std::filesystem::is_directory(root));
  EXPECT_EQ(modeOf(root), 0700u);
  // The parent made on the way gets the same bits as the root: everything for the owner, nothing
  // for group or others.
  EXPECT_EQ(modeOf(dir_ / "home"), 0700u);
}

TEST_F(DataDirectoryTest, RootThatIsAFileThrowsNamingIt) {
  const auto root = dir_ / "taken";
  std::ofstream(root) << "x";
  try {
    DataDirectory data(root);
    FAIL() << "expected std::runtime_error";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr(root.string()));
  }
}

struct NameCase {
  std::string name;
  bool accepted;
};

class DataDirectoryNames : public DataDirectoryTest,
                           public ::testing::WithParamInterface<NameCase> {};

// Sends one name through resolve, write, exists, read and remove, which must all agree with
// `accepted`. The order matters: an accepted name can only exist and be read because the write
// came first, and remove comes last.
TEST_P(DataDirectoryNames, OnlyPlainRelativeNamesAreUsed) {
  const NameCase& c = GetParam();
  DataDirectory data(dir_ / "data");
  const auto bytes = bytesOf("payload");

  const auto resolved = data.resolve(c.name);
  // Fatal on a mismatch, because the accepted branch below dereferences `resolved`.
  ASSERT_EQ(resolved.has_value(), c.accepted);
  EXPECT_EQ(data.writeFileAtomic(c.name, bytes), c.accepted);
  EXPECT_EQ(data.exists(c.name), c.accepted);
  EXPECT_EQ(data.readFile(c.name).has_value(), c.accepted);
  if (c.accepted) {
    EXPECT_EQ(*resolved, dir_ / "data" / c.name);
    EXPECT_EQ(readWholeFile(*resolved), bytes);
  }
  EXPECT_EQ(data.remove(c.name), c.accepted);
  // Whatever the name, nothing was written beside the data directory.
  EXPECT_THAT(namesIn(dir_), ElementsAre("data"));
}

// Dots are refused only as a whole path component: "..a" and "a.." pass, "a/.." and "./a" do not.
// Empty components, as in "a//b" and "a/", are refused too. The last case gives its length of 3
// explicitly, since building the string from the bare literal would stop at the null byte and test
// the plain name "a" instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectoryNames,
    ::testing::Values(NameCase{"prefs.json", true}, NameCase{"pictures/ab/12.png", true},
                      NameCase{".hidden", true}, NameCase{"..a", true}, NameCase{"a..", true},
                      NameCase{"", false}, NameCase{"/etc/passwd", false}, NameCase{"../x", false},
                      NameCase{"a/../../b", false}, NameCase{"a/..", false}, NameCase{"..", false},
                      NameCase{".", false}, NameCase{"a/./b", false}, NameCase{"./a", false},
                      NameCase{"a//b", false}, NameCase{"a/", false},
                      NameCase{std::string("a\0b", 3), false}));

TEST_F(DataDirectoryTest, WriteCreatesFoldersAndOverwritesWithOwnerOnlyFile) {
  DataDirectory data(dir_);
  // The first text is longer than the second, so a tail of old bytes would show if the file were
  // overwritten without being cut to its new length.
  ASSERT_TRUE(data.writeFileAtomic("models/chair.glb", bytesOf("a longer first version")));
  ASSERT_TRUE(data.writeFileAtomic("models/chair.glb", bytesOf("v2")));

  EXPECT_EQ(data.readFile("models/chair.glb"), bytesOf("v2"));
  EXPECT_EQ(modeOf(dir_ / "models"), 0700u);
  EXPECT_EQ(modeOf(dir_ / "models" / "chair.glb"), 0600u);
  EXPECT_THAT(namesIn(dir_ / "models"), ElementsAre("chair.glb"));
}

TEST_F(DataDirectoryTest, ReadDistinguishesEmptyFromMissing) {
  DataDirectory data(dir_);
  ASSERT_TRUE(data.writeFileAtomic("empty", {}));
  // Null bytes and both line-ending characters would expose a read or write that stops at a
  // terminator or translates newlines.
  const std::vector<std::uint8_t> binary = {0x00, 0xFF, 0x0A, 0x00, 0x0D};
  ASSERT_TRUE(data.writeFileAtomic("binary", binary));

  // An empty file is a present but empty vector; only a missing one gives nullopt.
  EXPECT_EQ(data.readFile("empty"), std::vector<std::uint8_t>{});
  EXPECT_EQ(data.readFile("binary"), binary);
  EXPECT_EQ(data.readFile("missing"), std::nullopt);
  EXPECT_FALSE(data.remove("missing"));
}

TEST_F(DataDirectoryTest, AtomicWriteThatFailsLeavesTargetAndNoTemporaryFile) {
  // Renaming a file over a non-empty folder fails after the temporary file has been written, which
  // is the path where a leftover would appear.
  const auto target = dir_ / "target";
  std::filesystem::create_directory(target);
  std::ofstream(target / "keep") << "x";

  std::string error;
  EXPECT_FALSE(writeFileAtomically(target, bytesOf("data"), &error));
  EXPECT_THAT(error, HasSubstr(target.string()));
  EXPECT_THAT(namesIn(dir_), ElementsAre("target"));
  EXPECT_TRUE(std::filesystem::is_directory(target));
}

TEST_F(DataDirectoryTest, AtomicWriteIntoMissingFolderReportsError) {
  std::string error;
  EXPECT_FALSE(writeFileAtomically(dir_ / "nope" / "file", bytesOf("data"), &error));
  EXPECT_FALSE(error.empty());
  // The writer does not make the missing folder, so nothing may appear under the root of the test.
  EXPECT_TRUE(namesIn(dir_).empty());
}

// Only regular files within the size asked for are read; a pipe or device is never waited on
// and an oversized file is refused before a byte of it is read.
TEST_F(DataDirectoryTest, ReadsOnlyRegularFilesWithinTheirLimit) {
  DataDirectory data(dir_);
  // Opening a pipe for reading normally blocks until a writer comes, so a mistake here would show
  // as a hang rather than a failed check.
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  {
    std::ofstream huge(dir_ / "huge", std::ios::binary);
    huge.seekp(std::streamoff{1} << 30);  // a sparse gigabyte
    // One byte written at offset 2^30 makes the file 1073741825 bytes long. The end of the block
    // closes the stream, so the full length is in place before the reads.
    huge.put('x');
  }
  data.writeFileAtomic("small", bytesOf("12345"));

  struct Case {
    const char* name;
    std::size_t limit;
    const char* errorPart;
  };
  for (const Case& c : {Case{"pipe", 100, "not a regular file"}, Case{"huge", 1 << 20, "more than"},
                        Case{"small", 4, "more than 4"}, Case{".", 100, "not a plain name"},
                        Case{"missing", 100, "cannot be opened"}}) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(data.readFile(c.name, c.limit, &error), std::nullopt);
    EXPECT_THAT(error, HasSubstr(c.errorPart));
  }
  // The limit is inclusive: five bytes fit a limit of 5, while the same file was refused above
  // with 4.
  EXPECT_EQ(data.readFile("small", 5), bytesOf("12345"));
  EXPECT_EQ(readWholeFile(dir_), std::nullopt) << "a folder is no file either";
}

}  // namespace
}  // namespace habitaro
