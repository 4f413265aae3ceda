/*
 * Checks how the --ar-room option travels from the command line to the simulated AR devices.
 * parseAppOptions takes the arguments, and launchFromOptions turns the accepted options into a
 * launch whose devices carry the room. A room file that cannot be used already fails the parse, so
 * its fault is known before a launch is built.
 */
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "main/app_options.h"
#include "main/launch_options.h"
#include "platform/temporary_directory.h"

namespace habitaro {
namespace {

using ::testing::HasSubstr;

TEST(ArRoomOptionTest, TheRoomFileReachesTheLaunchAndWithoutOneTheBuiltInRoomDoes) {
  TemporaryDirectory folder;
  const std::string file = (folder.path() / "room.json").string();
  std::ofstream(file) << R"({"planes": [{"name": "rug", "y": 0,
                                         "outline": [[0, 0], [1, 0], [1, 1]]}]})";
  // The array only borrows the characters of file, so that string has to outlive the parse.
  const char* given[] = {"habitaro", "--ar-room", file.c_str()};
  std::string error;
  const auto options = parseAppOptions(3, given, &error);
  ASSERT_TRUE(options) << error;
  const SimulatedRoom room = launchFromOptions(*options).devices.arRoom;
  ASSERT_EQ(room.planes.size(), 1u);
  EXPECT_EQ(room.planes[0].name, "rug");

  const char* none[] = {"habitaro"};
  // No error text is wanted here, so the error pointer may be null.
  const auto defaults = parseAppOptions(1, none, nullptr);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(launchFromOptions(*defaults).devices.arRoom.planes.size(),
            builtInRoom().planes.size());
}

TEST(ArRoomOptionTest, ABadRoomFileStopsTheStartWithItsFault) {
  TemporaryDirectory folder;
  const std::string file = (folder.path() / "room.json").string();
  // The outline has two corners where the good room has three. The plane has no name either, but
  // the outline is the fault reported.
  std::ofstream(file) << R"({"planes": [{"y": 0, "outline": [[0, 0], [1, 0]]}]})";
  const std::string missing = (folder.path() / "none.json").string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {file, "--ar-room: room file " + file + ": planes[0].outline: expected an array"},
      {missing, "--ar-room: room file " + missing},
  };
  for (const auto& [path, message] : cases) {
    const char* argv[] = {"habitaro", "--ar-room", path.c_str()};
    std::string error;
    EXPECT_FALSE(parseAppOptions(3, argv, &error));
    EXPECT_THAT(error, HasSubstr(message));
  }
  const char* bare[] = {"habitaro", "--ar-room"};
  std::string error;
  EXPECT_FALSE(parseAppOptions(2, bare, &error));
  EXPECT_THAT(error, HasSubstr("--ar-room needs a value"));
}

}  // namespace
}  // namespace habitaro
