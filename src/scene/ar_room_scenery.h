#pragma once

#include "platform/ar/simulated_room.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/scene.h"

namespace habitaro {

// What the phone's camera would show in the simulated room, drawn by the AR camera behind (and
// around) the placed models: a floor of oak boards, walls with a skirting, a ceiling, a window
// full of daylight, a table under every raised plane (its top is the plane's outline) and the
// room's own furniture (SimulatedRoom::Decor). All of it is on the "ArRoom" layer, lit by the 3D
// pass like the placed models; the furniture casts the pass's soft contact shadows, the floor,
// walls, window and rug cast none. Nothing in it has a collider: taps go through the room to the
// detected planes, as they would through a camera picture.
//
// The walls stand round everything the room holds: its planes' outlines, 0.3 m beyond them, the
// camera's place with 1.5 m round it (a room of no planes is still a room), and its furniture,
// which stands against them. The window is in the wall
// nearest the room's "window" piece, else in the wall the camera faces at the start.
//
// Cheap to draw on every AR frame: one renderer per piece of furniture (so that each casts its
// own shadow, made once and kept while the room stands) and one each for the floor, the walls and
// the window, about 30 draw calls with the shadows and 15,000 triangles for the built-in room.
//
// The pieces are made below `root`, which should be on the "ArRoom" layer as they are.
void buildArRoomScenery(Scene& scene, GameObject& root, const SimulatedRoom& room);

// Builds the scenery below its own object from the room of the scene's simulated AR session, the
// first time the object is active: when the app first shows the camera view, so that a run that
// never opens it never pays for the room's pictures. A session that is not simulated (a phone's
// own camera shows the room) gets none.
class ArRoomScenery : public Component {
 public:
  void awake() override;
};

}  // namespace habitaro
