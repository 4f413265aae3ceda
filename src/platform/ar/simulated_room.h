#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/result.h"

namespace habitaro {

// The room a desktop AR session sees in place of a camera picture. Metres; y up; a yaw of 0 looks
// along +z and a positive yaw turns toward +x; a negative pitch looks down.
struct SimulatedRoom {
  struct CameraStart {
    glm::vec3 position{0.0f, 1.4f, 0.0f};
    float yawDegrees = 0.0f;
    float pitchDegrees = -35.0f;
  };
  // A horizontal surface at height `y` whose outline is the [x, z] corners, counter-clockwise seen
  // from above. It counts once the session has been active `detectedAfter` seconds.
  struct Plane {
    std::string name;
    float y = 0.0f;
    std::vector<glm::vec2> outline;
    double detectedAfter = 0.0;
  };
  // Furniture of the room itself, drawn as part of the camera picture (the built-in room has some;
  // room files have none). Tables are not decor: every raised plane gets a table drawn under it.
  // A "window" stands in the wall nearest its position; a room without one gets a window in the
  // wall the starting camera faces.
  struct Decor {
    // "sofa", "armchair", "side_table", "floor_lamp", "rug", "plant", "shelf" or "window"
    std::string kind;
    glm::vec3 position{0.0f};  // the middle of the piece's footprint on the floor
    float yawDegrees = 0.0f;   // the heading its front faces: 0 along +z, 90 along +x
  };

  CameraStart camera;
  std::vector<Plane> planes;
  std::vector<Decor> decor;
};

// A room file's text (see the scenario format); an Error naming the member at fault otherwise.
// Every coordinate (the camera's, the planes' heights and corners) lies within 10,000 m of the
// origin, and every outline encloses an area clear of rounding.
Result<SimulatedRoom> parseSimulatedRoom(std::string_view json);
// The same from a file; the error names the file.
Result<SimulatedRoom> loadSimulatedRoom(const std::string& path);

// A furnished living room: a floor and a table top detected within the first two seconds, the
// camera at 1.4 m looking 35 degrees down.
SimulatedRoom builtInRoom();

}  // namespace habitaro
