#include "platform/ar/simulated_room.h"

namespace habitaro {

// A living room of about 4.5 by 4.3 metres seen from near its front wall: a three-seat sofa
// against the far wall beside a tall window, a coffee table on a rug in front of it, an armchair
// turned toward the table, a floor lamp, a plant and a low bookcase. The camera starts where a
// shopper stands holding the phone, and the session finds the open floor first and the coffee
// table's top a second later, as a phone moved slowly over the room would.
SimulatedRoom builtInRoom() {
  SimulatedRoom room;
  room.camera.position = {0.0f, 1.4f, 0.0f};
  room.camera.yawDegrees = 0.0f;
  room.camera.pitchDegrees = -35.0f;

  // The open floor as a session finds it in its first seconds: a patch beginning a step ahead of
  // the camera, widening away from it, that stops short of the sofa and the armchair, so its soft
  // edge shows in the picture.
  room.planes.push_back({"floor",
                         0.0f,
                         {{-0.45f, 0.95f},
                          {0.4f, 0.9f},
                          {1.15f, 1.15f},
                          {1.6f, 1.9f},
                          {1.55f, 2.95f},
                          {-0.6f, 2.95f},
                          {-0.95f, 2.1f},
                          {-1.0f, 1.4f}},
                         0.6});
  // The coffee table's top (the scenery draws a table under every raised plane).
  room.planes.push_back(
      {"table", 0.42f, {{0.1f, 2.05f}, {1.1f, 2.05f}, {1.1f, 2.6f}, {0.1f, 2.6f}}, 1.6});

  // Headings as the runtime reads them: 0 faces +z (away from the camera), 180 faces the camera.
  room.decor = {
      {"window", {-0.75f, 0.0f, 3.97f}, 180.0f},   {"sofa", {0.6f, 0.0f, 3.5f}, 180.0f},
      {"rug", {0.6f, 0.0f, 2.4f}, 0.0f},           {"floor_lamp", {2.0f, 0.0f, 3.6f}, 180.0f},
      {"armchair", {-1.45f, 0.0f, 2.55f}, 115.0f}, {"plant", {-1.85f, 0.0f, 3.6f}, 0.0f},
      {"side_table", {-1.85f, 0.0f, 1.75f}, 0.0f}, {"shelf", {2.1f, 0.0f, 1.3f}, 270.0f},
  };
  return room;
}

}  // namespace habitaro
