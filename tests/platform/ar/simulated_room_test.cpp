/*
 * Feeds room descriptions written as JSON to the parser and checks either the room that comes back
 * or the text of its error. Each result is tested as a condition first, since the room is read
 * through it only on success and error() only on failure. Parsing is covered from text alone, then
 * loading from files in a temporary folder, where the error must also carry the path. The room
 * built into the code is checked last, by its properties rather than by its full list of planes.
 */
#include "platform/ar/simulated_room.h"

#include <gmock/gmock.h>

#include <fstream>

#include "platform/temporary_directory.h"

namespace habitaro {
namespace {

using ::testing::HasSubstr;

TEST(SimulatedRoomTest, ReadsTheCameraAndEveryPlane) {
  const auto room = parseSimulatedRoom(R"({
    "camera": {"position": [0.5, 1.2, -1], "yaw": 30, "pitch": -20},
    "planes": [{"name": "floor", "y": 0, "outline": [[-2, 0.5], [2, 0.5], [2, 5], [-2, 5]],
                "detected_after": 0.5},
               {"name": "table", "y": 0.74, "outline": [[0.6, 1.6], [1.4, 1.6], [1.4, 2.4]]}]})");
  // ASSERT rather than EXPECT, because the lines below read through the result and need a parsed
  // room; the error is printed when there is none.
  ASSERT_TRUE(room) << room.error();
  EXPECT_EQ(room->camera.position, glm::vec3(0.5f, 1.2f, -1.0f));
  EXPECT_FLOAT_EQ(room->camera.yawDegrees, 30.0f);
  EXPECT_FLOAT_EQ(room->camera.pitchDegrees, -20.0f);
  ASSERT_EQ(room->planes.size(), 2u);
  EXPECT_EQ(room->planes[0].name, "floor");
  EXPECT_DOUBLE_EQ(room->planes[0].detectedAfter, 0.5);
  EXPECT_EQ(room->planes[0].outline[2], glm::vec2(2.0f, 5.0f));
  EXPECT_FLOAT_EQ(room->planes[1].y, 0.74f);
  // The table gives no "detected_after", so it counts as found from the start.
  EXPECT_DOUBLE_EQ(room->planes[1].detectedAfter, 0.0);
  EXPECT_TRUE(room->decor.empty());
}

TEST(SimulatedRoomTest, WhatIsLeftOutTakesItsDefault) {
  const auto room = parseSimulatedRoom(
      R"({"camera": {"yaw": 90}, "planes": [{"y": 0, "outline": [[0, 0], [1, 0], [0, 1]]}]})");
  ASSERT_TRUE(room) << room.error();
  EXPECT_EQ(room->camera.position, glm::vec3(0.0f, 1.4f, 0.0f));
  EXPECT_FLOAT_EQ(room->camera.pitchDegrees, -35.0f);
  // Default names count from 1, while the paths in error messages count from 0: the plane named
  // "plane 1" is planes[0] in an error.
  EXPECT_EQ(room->planes[0].name, "plane 1");
}

TEST(SimulatedRoomTest, AClockwiseOutlineIsTurnedCounterClockwise) {
  const auto room =
      parseSimulatedRoom(R"({"planes": [{"y": 0, "outline": [[0, 0], [0, 1], [1, 1], [1, 0]]}]})");
  ASSERT_TRUE(room) << room.error();
  // With x to the right and z up, the shoelace sum of the given corners is 0 - 1 - 1 + 0 = -2, so
  // they run clockwise. The whole list is reversed, which moves the first corner (0, 0) to the
  // end; the comparison pins that starting corner as well as the direction.
  const std::vector<glm::vec2> expected{{1, 0}, {1, 1}, {0, 1}, {0, 0}};
  EXPECT_EQ(room->planes[0].outline, expected);
}

TEST(SimulatedRoomTest, AFaultyRoomNamesTheMemberAtFault) {
  // Two members without their braces, so that a case can close the plane at once or append the
  // faulty member after them.
  const std::string floor = R"("y": 0, "outline": [[0, 0], [1, 0], [1, 1]])";
  // Each pair is a room and a part of the error it must give. Indices in the paths start at 0, and
  // a corner's [0] is x and its [1] is z. The height 1e39 is a valid JSON number but exceeds the
  // largest float, about 3.4e38.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"([1, 2])", "a room is a JSON object"},
      {R"({"planes": [)", "not valid JSON"},
      {R"({})", "planes: missing"},
      {R"({"planes": {}})", "planes: expected an array"},
      {R"({"planes": [], "lights": 1})", "lights: unknown member"},
      {R"({"planes": [{"outline": [[0, 0], [1, 0], [1, 1]]}]})", "planes[0].y: missing"},
      {R"({"planes": [{"y": "0", "outline": [[0, 0], [1, 0], [1, 1]]}]})",
       "planes[0].y: expected a number"},
      {R"({"planes": [{"y": 1e39, "outline": [[0, 0], [1, 0], [1, 1]]}]})",
       "planes[0].y: the number is out of range"},
      {R"({"planes": [{)" + floor + R"(}, {"y": 0, "outline": [[0, 0], [1, 0]]}]})",
       "planes[1].outline: expected an array of at least 3 [x, z] corners"},
      {R"({"planes": [{"y": 0, "outline": [[0, 0], [1, 0, 2], [1, 1]]}]})",
       "planes[0].outline[1]: expected an array of 2 numbers"},
      {R"({"planes": [{"y": 0, "outline": [[0, 0], [1, null], [1, 1]]}]})",
       "planes[0].outline[1][1]: expected a number"},
      {R"({"planes": [{"y": 0, "outline": [[0, 0], [1, 1], [2, 2]]}]})",
       "planes[0].outline: the corners enclose no area"},
      // Far out, the outline's area is rounding noise whose sign flips with the corners' order.
      {R"({"planes": [{"y": 0, "outline": [[2, 2], [-8.9e36, 0], [-8.9e36, 2], [2, 1e-30]]}]})",
       "planes[0].outline[1][0]: lies more than 10000 m from the room's origin"},
      {R"({"planes": [{"y": 0, "outline": [[0, 0], [1, 0], [1, 10000.01]]}]})",
       "planes[0].outline[2][1]: lies more than 10000 m from the room's origin"},
      {R"({"planes": [{"y": -12000, "outline": [[0, 0], [1, 0], [1, 1]]}]})",
       "planes[0].y: lies more than 10000 m from the room's origin"},
      {R"({"camera": {"position": [0, 1.4, 3e5]}, "planes": []})",
       "camera.position[2]: lies more than 10000 m from the room's origin"},
      {R"({"planes": [{)" + floor + R"(, "detected_after": -1}]})",
       "planes[0].detected_after: must not be negative"},
      {R"({"planes": [{)" + floor + R"(, "detectedAfter": 1}]})",
       "planes[0].detectedAfter: unknown member"},
      {R"({"planes": [{)" + floor + R"(, "name": 3}]})", "planes[0].name: expected a string"},
      {R"({"camera": [], "planes": []})", "camera: expected an object"},
      {R"({"camera": {"position": [0, 1]}, "planes": []})",
       "camera.position: expected an array of 3 numbers"},
      {R"({"camera": {"pitch": -120}, "planes": []})",
       "camera.pitch: must lie within -90 and 90 degrees"},
      {R"({"camera": {"roll": 3}, "planes": []})", "camera.roll: unknown member"},
  };
  for (const auto& [json, message] : cases) {
    const auto room = parseSimulatedRoom(json);
    // An accepted room ends the whole test here, as it has no error to read; a wrong message below
    // only fails its own case and the loop goes on.
    ASSERT_FALSE(room) << json;
    EXPECT_THAT(room.error(), HasSubstr(message)) << json;
  }
}

// The limit itself is allowed: exactly 10000 in either direction passes, while 10000.01 is refused
// in the cases above.
TEST(SimulatedRoomTest, ARoomReachesTenKilometresOut) {
  const auto room =
      parseSimulatedRoom(R"({"camera": {"position": [-10000, 10000, 0]}, "planes": [{"y": -10000, )"
                         R"("outline": [[-10000, -10000], [10000, -10000], [10000, 10000]]}]})");
  ASSERT_TRUE(room) << room.error();
  EXPECT_EQ(room->camera.position, glm::vec3(-10000, 10000, 0));
  EXPECT_EQ(room->planes[0].outline[1], glm::vec2(10000, -10000));
}

TEST(SimulatedRoomTest, LoadingNamesTheFile) {
  TemporaryDirectory folder;
  const std::string good = (folder.path() / "room.json").string();
  const std::string bad = (folder.path() / "bad.json").string();
  // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
  // closed before it is loaded below.
  std::ofstream(good) << R"({"planes": [{"y": 0, "outline": [[0, 0], [1, 0], [1, 1]]}]})";
  std::ofstream(bad) << R"({"planes": [{"y": 0}]})";

  const auto room = loadSimulatedRoom(good);
  ASSERT_TRUE(room) << room.error();
  EXPECT_EQ(room->planes.size(), 1u);
  EXPECT_THAT(loadSimulatedRoom(bad).error(), HasSubstr(bad + ": planes[0].outline: missing"));
  const std::string missing = (folder.path() / "none.json").string();
  EXPECT_THAT(loadSimulatedRoom(missing).error(), HasSubstr("room file " + missing));
}

TEST(SimulatedRoomTest, TheBuiltInRoomHasAFloorAndATableFoundWithinTwoSeconds) {
  const SimulatedRoom room = builtInRoom();
  ASSERT_GE(room.planes.size(), 2u);
  // The floor must lie at exactly 0 and another plane above 0.3; one plane cannot satisfy both.
  bool floor = false;
  bool raised = false;
  for (const auto& plane : room.planes) {
    EXPECT_LE(plane.detectedAfter, 2.0) << plane.name;
    EXPECT_GE(plane.outline.size(), 3u) << plane.name;
    floor = floor || plane.y == 0.0f;
    raised = raised || plane.y > 0.3f;
  }
  EXPECT_TRUE(floor && raised);
  EXPECT_EQ(room.camera.position, glm::vec3(0.0f, 1.4f, 0.0f));
  EXPECT_FLOAT_EQ(room.camera.pitchDegrees, -35.0f);
}

}  // namespace
}  // namespace habitaro
