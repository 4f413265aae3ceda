#include "scene/ar_room_scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "platform/ar/simulated_ar_backend.h"
#include "platform/world/mesh_renderer.h"
#include "scene/ar_objects.h"
#include "scene/room/room_furniture.h"
#include "scene/room/room_pictures.h"

namespace habitaro {
namespace {

using room::Finish;
using room::MeshBuilder;
using room::RoomFinishes;

constexpr float kCeilingHeight = 2.6f;
constexpr float kMarginBeyondPlanes = 0.3f;
// Room enough to step back from what is placed, whatever the planes are.
constexpr float kRoomAroundCamera = 1.5f;
constexpr float kMarginBeyondFurniture = 0.02f;
// A plane this far above the floor is a table top.
constexpr float kRaisedAbove = 0.1f;
constexpr float kSkirtingHeight = 0.08f;
constexpr float kSkirtingDepth = 0.012f;
constexpr float kWindowWidth = 1.1f;
constexpr float kWindowSill = 0.35f;
constexpr float kWindowTop = 2.25f;
constexpr float kRevealDepth = 0.14f;
constexpr float kFrame = 0.06f;
constexpr float kDoorWidth = 0.9f;
constexpr float kDoorHeight = 2.05f;
constexpr int kCurtainPleats = 6;
constexpr float kCurtainPleatRadius = 0.03f;

// A piece built in world space, before it becomes an object.
struct Piece {
  std::string name;
  MeshBuilder shape;
  glm::mat4 place{1.0f};
  bool castsShadows = false;
};

// One wall of the room: from `start` to `end` (floor corners, x and z) with `inward` pointing
// into the room; `along` is its unit direction.
struct Wall {
  glm::vec3 start;
  glm::vec3 along;
  glm::vec3 inward;
  float length;

  glm::vec3 at(float t, float y, float out = 0.0f) const {
    return start + along * t + glm::vec3(0.0f, y, 0.0f) - inward * out;
  }
  // Distance in the floor's plane from `point` to the wall's line, and where along it.
  float distanceTo(glm::vec2 point, float* t) const {
    const glm::vec2 from = point - glm::vec2(start.x, start.z);
    *t = glm::dot(from, glm::vec2(along.x, along.z));
    return std::abs(glm::dot(from, glm::vec2(inward.x, inward.z)));
  }
  // A placement whose x runs along the wall, y up and z out of the room (a turn, never a
  // mirror), with its origin at `origin`.
  glm::mat4 frame(glm::vec3 origin) const {
    return glm::mat4(glm::vec4(along, 0.0f), glm::vec4(0, 1, 0, 0), glm::vec4(-inward, 0.0f),
                     glm::vec4(origin, 1.0f));
  }
};

struct Extent {
  glm::vec2 min{std::numeric_limits<float>::max()};
  glm::vec2 max{std::numeric_limits<float>::lowest()};
  void add(glm::vec2 point, float margin) {
    min = glm::min(min, point - margin);
    max = glm::max(max, point + margin);
  }
};

struct WindowPlace {
  int wall = 0;
  float centre = 0.0f;  // along the wall
  float width = kWindowWidth;
};

// A flat rectangle from `origin` along u then v, facing cross(u, v); uvA at the origin, uvC at
// the opposite corner.
void panel(MeshBuilder& b, glm::vec3 origin, glm::vec3 u, glm::vec3 v, glm::vec2 uvA,
           glm::vec2 uvC) {
  b.quad(origin, origin + u, origin + u + v, origin + v, uvA, uvC);
}

std::array<Wall, 4> wallsAround(const Extent& e, float floorY) {
  auto wall = [&](glm::vec2 from, glm::vec2 to, glm::vec2 inward) {
    const glm::vec2 d = to - from;
    const float length = glm::length(d);
    return Wall{glm::vec3(from.x, floorY, from.y), glm::vec3(d.x, 0, d.y) / length,
                glm::vec3(inward.x, 0, inward.y), length};
  };
  return {wall({e.min.x, e.max.y}, {e.max.x, e.max.y}, {0, -1}),
          wall({e.max.x, e.max.y}, {e.max.x, e.min.y}, {-1, 0}),
          wall({e.max.x, e.min.y}, {e.min.x, e.min.y}, {0, 1}),
          wall({e.min.x, e.min.y}, {e.min.x, e.max.y}, {1, 0})};
}

WindowPlace placeWindow(const SimulatedRoom& room, const std::array<Wall, 4>& walls) {
  WindowPlace place;
  const auto window =
      std::find_if(room.decor.begin(), room.decor.end(),
                   [](const SimulatedRoom::Decor& d) { return d.kind == "window"; });
  if (window != room.decor.end()) {
    float best = std::numeric_limits<float>::max();
    for (int w = 0; w < 4; ++w) {
      float t = 0.0f;
      const float distance = walls[w].distanceTo({window->position.x, window->position.z}, &t);
      if (distance < best) {
        best = distance;
        place.wall = w;
        place.centre = t;
      }
    }
  } else {
    // Where the camera's first look along the floor meets a wall.
    const float yaw = glm::radians(room.camera.yawDegrees);
    const glm::vec2 heading(std::sin(yaw), std::cos(yaw));
    const glm::vec2 eye(room.camera.position.x, room.camera.position.z);
    float nearest = std::numeric_limits<float>::max();
    for (int w = 0; w < 4; ++w) {
      const glm::vec2 inward(walls[w].inward.x, walls[w].inward.z);
      const float towards = -glm::dot(heading, inward);
      if (towards <= 1e-4f) continue;
      float t = 0.0f;
      const float distance = walls[w].distanceTo(eye, &t) / towards;
      if (distance < nearest) {
        nearest = distance;
        place.wall = w;
        const glm::vec2 hit = eye + heading * distance;
        walls[w].distanceTo(hit, &place.centre);
      }
    }
  }
  const Wall& wall = walls[place.wall];
  place.width = std::min(kWindowWidth, wall.length - 0.4f);
  place.centre =
      std::clamp(place.centre, place.width / 2 + 0.2f, wall.length - place.width / 2 - 0.2f);
  return place;
}

MeshBuilder floorShape(const Extent& e, float floorY) {
  MeshBuilder b;
  const float tile = room::kFloorTileMetres;
  // Boards run away from the camera's start, along z.
  b.slot(static_cast<int>(Finish::Floor));
  panel(b, {e.min.x, floorY, e.min.y}, {0, 0, e.max.y - e.min.y}, {e.max.x - e.min.x, 0, 0},
        glm::vec2(e.min.y, e.min.x) / tile, glm::vec2(e.max.y, e.max.x) / tile);
  return b;
}

// A white panelled door with its casing and a brass handle, near the end of the wall opposite
// the window, so that the room has a way out wherever the camera turns.
void addDoor(MeshBuilder& b, const std::array<Wall, 4>& walls, const WindowPlace& window) {
  const Wall& wall = walls[(window.wall + 2) % 4];
  if (wall.length < kDoorWidth + 0.6f) return;
  const float t = wall.length - kDoorWidth / 2 - 0.35f;
  auto place = [&](float x, float y, float out) { return wall.frame(wall.at(t + x, y, out)); };
  b.slot(static_cast<int>(Finish::Trim));
  b.box(place(0, kDoorHeight / 2, -0.015f), {kDoorWidth, kDoorHeight, 0.03f}, 0.004f, 1);
  // Two sunk panels read as raised ones from a step away: slightly proud boxes do the same.
  for (const float y : {0.55f, 1.45f})
    b.box(place(0, y, -0.032f), {kDoorWidth - 0.24f, y < 1.0f ? 0.7f : 0.9f, 0.008f}, 0.003f, 1);
  for (const float side : {-1.0f, 1.0f})
    b.box(place(side * (kDoorWidth / 2 + 0.035f), (kDoorHeight + 0.07f) / 2, -0.01f),
          {0.07f, kDoorHeight + 0.07f, 0.02f}, 0.004f, 1);
  b.box(place(0, kDoorHeight + 0.035f, -0.01f), {kDoorWidth + 0.14f, 0.07f, 0.02f}, 0.004f, 1);
  b.slot(static_cast<int>(Finish::Brass));
  // Hinged on the corner's side, the handle toward the room.
  b.box(place(-(kDoorWidth / 2 - 0.1f), 1.0f, -0.06f), {0.13f, 0.022f, 0.022f}, 0.008f, 2);
  b.box(place(-(kDoorWidth / 2 - 0.06f), 1.0f, -0.04f), {0.06f, 0.06f, 0.02f}, 0.006f, 1);
}

// The walls with the window's opening, their skirting, and the ceiling.
MeshBuilder wallsShape(const std::array<Wall, 4>& walls, const WindowPlace& window, const Extent& e,
                       float floorY) {
  MeshBuilder b;
  const glm::vec3 up(0, 1, 0);
  const float h = kCeilingHeight;
  // A rectangle of wall [t0, t1] x [y0, y1], `lift` into the room; up x along faces inward.
  auto piece = [&](const Wall& wall, float t0, float t1, float y0, float y1, float lift) {
    if (t1 <= t0 || y1 <= y0) return;
    panel(b, wall.at(t0, y0) + wall.inward * lift, up * (y1 - y0), wall.along * (t1 - t0), {y0, t0},
          {y1, t1});
  };
  for (int w = 0; w < 4; ++w) {
    const Wall& wall = walls[w];
    b.slot(static_cast<int>(Finish::Wall));
    if (w == window.wall) {
      const float t0 = window.centre - window.width / 2;
      const float t1 = window.centre + window.width / 2;
      piece(wall, 0.0f, t0, 0.0f, h, 0.0f);
      piece(wall, t1, wall.length, 0.0f, h, 0.0f);
      piece(wall, t0, t1, 0.0f, kWindowSill, 0.0f);
      piece(wall, t0, t1, kWindowTop, h, 0.0f);
    } else {
      piece(wall, 0.0f, wall.length, 0.0f, h, 0.0f);
    }
    b.slot(static_cast<int>(Finish::Trim));
    piece(wall, 0.0f, wall.length, 0.0f, kSkirtingHeight, kSkirtingDepth);
    // Its top edge, so that a camera looking down sees a board and not a sheet.
    panel(b, wall.at(0.0f, kSkirtingHeight) + wall.inward * kSkirtingDepth,
          -wall.inward * kSkirtingDepth, wall.along * wall.length, {0, 0}, {1, 1});
  }
  addDoor(b, walls, window);
  b.slot(static_cast<int>(Finish::Ceiling));
  panel(b, {e.min.x, floorY + h, e.min.y}, {e.max.x - e.min.x, 0, 0}, {0, 0, e.max.y - e.min.y},
        {0, 0}, {1, 1});
  return b;
}

// The opening's reveal, the frame and its bars, the sill, the daylight beyond and the curtains
// drawn back on both sides.
MeshBuilder windowShape(const Wall& wall, const WindowPlace& window) {
  MeshBuilder b;
  const glm::vec3 up(0, 1, 0);
  const float t0 = window.centre - window.width / 2;
  const float t1 = window.centre + window.width / 2;
  const float height = kWindowTop - kWindowSill;
  const glm::vec3 out = -wall.inward * kRevealDepth;
  b.slot(static_cast<int>(Finish::Outside));
  // Seen from the room, the picture's left is at t1 (along runs to the viewer's left).
  panel(b, wall.at(t1, kWindowSill, kRevealDepth), -wall.along * window.width, up * height, {0, 1},
        {1, 0});

  b.slot(static_cast<int>(Finish::Trim));
  // Reveal: the sides face into the opening, the head faces down, the bottom up.
  panel(b, wall.at(t0, kWindowSill), up * height, out, {0, 0}, {1, 1});
  panel(b, wall.at(t1, kWindowSill), out, up * height, {0, 0}, {1, 1});
  panel(b, wall.at(t0, kWindowTop), wall.along * window.width, out, {0, 0}, {1, 1});
  panel(b, wall.at(t0, kWindowSill), out, wall.along * window.width, {0, 0}, {1, 1});
  // The frame stands in the reveal, two thirds of the way out, with a bar down the middle and
  // one across above head height.
  const float depth = kRevealDepth * 0.66f;
  const glm::mat4 frame = wall.frame(wall.at(window.centre, 0.0f, depth));
  auto bar = [&](float x, float y, float w, float hgt) {
    b.box(frame * glm::translate(glm::mat4(1.0f), glm::vec3(x, y, 0.0f)), {w, hgt, 0.05f}, 0.006f,
          1);
  };
  const float half = window.width / 2;
  bar(-half + kFrame / 2, kWindowSill + height / 2, kFrame, height);
  bar(half - kFrame / 2, kWindowSill + height / 2, kFrame, height);
  bar(0.0f, kWindowTop - kFrame / 2, window.width, kFrame);
  bar(0.0f, kWindowSill + kFrame / 2, window.width, kFrame);
  bar(0.0f, kWindowSill + height / 2, kFrame * 0.7f, height);
  bar(0.0f, 1.8f, window.width, kFrame * 0.7f);
  // The sill board inside, standing a little into the room.
  const glm::mat4 inside = wall.frame(wall.at(window.centre, kWindowSill - 0.015f, -0.02f));
  b.box(inside, {window.width + 0.12f, 0.03f, kRevealDepth * 0.6f}, 0.008f, 1);

  b.slot(static_cast<int>(Finish::Curtain));
  const float pleatStep = kCurtainPleatRadius * 1.6f;
  for (const float side : {-1.0f, 1.0f}) {
    const float first = window.centre + side * (window.width / 2 + 0.04f);
    for (int pleat = 0; pleat < kCurtainPleats; ++pleat) {
      const float t = first + side * (pleatStep * static_cast<float>(pleat));
      // Every other pleat hangs a little further into the room.
      const float into = 0.07f + (pleat % 2 == 0 ? 0.0f : 0.025f);
      b.cylinder(glm::translate(glm::mat4(1.0f), wall.at(t, 0.02f, -into)), kCurtainPleatRadius,
                 kCurtainPleatRadius, kWindowTop + 0.2f, 10);
    }
  }
  return b;
}

void addPiece(Scene& scene, GameObject& parent, const RoomFinishes& finishes, Piece& piece) {
  if (piece.shape.empty()) return;
  GameObject& object = scene.createObject(piece.name, &parent);
  object.setLayer(kArRoomLayer);
  object.transform().setLocalPosition(glm::vec3(piece.place[3]));
  object.transform().setLocalRotation(glm::quat_cast(glm::mat3(piece.place)));
  auto& renderer = object.addComponent<MeshRenderer>();
  std::vector<int> slots;
  renderer.mesh = piece.shape.build(piece.name, &slots);
  renderer.sharedMaterials = finishes.forSlots(slots);
  renderer.castShadows = piece.castsShadows;
}

}  // namespace

void buildArRoomScenery(Scene& scene, GameObject& root, const SimulatedRoom& room) {
  const RoomFinishes finishes;

  // Step 1: the floor is the lowest plane; the planes above it are table tops.
  float floorY = 0.0f;
  if (!room.planes.empty()) {
    floorY =
        std::min_element(room.planes.begin(), room.planes.end(), [](const auto& a, const auto& b) {
          return a.y < b.y;
        })->y;
  }

  // Step 2: the furniture, each piece where the room puts it.
  std::vector<Piece> pieces;
  for (const SimulatedRoom::Plane& plane : room.planes) {
    if (plane.y > floorY + kRaisedAbove && plane.outline.size() >= 3)
      pieces.push_back(
          {"Table " + plane.name, room::tableShape(plane, floorY), glm::mat4(1.0f), true});
  }
  for (const SimulatedRoom::Decor& decor : room.decor) {
    if (decor.kind == "window") continue;
    std::optional<MeshBuilder> shape = room::decorShape(decor.kind);
    if (!shape) {
      scene.log().warning("ArRoom: no furniture of the kind \"" + decor.kind + "\"; left out");
      continue;
    }
    const glm::vec3 position(decor.position.x, floorY, decor.position.z);
    pieces.push_back({decor.kind, std::move(*shape), room::placeAt(position, decor.yawDegrees),
                      room::decorStands(decor.kind)});
  }

  // Step 3: the walls round all of it.
  Extent extent;
  for (const SimulatedRoom::Plane& plane : room.planes) {
    for (glm::vec2 corner : plane.outline)
      extent.add(corner, kMarginBeyondPlanes);
  }
  extent.add({room.camera.position.x, room.camera.position.z}, kRoomAroundCamera);
  for (const Piece& piece : pieces) {
    const Bounds bounds = transformBounds(piece.shape.build(piece.name)->bounds, piece.place);
    if (bounds.empty) continue;
    extent.add({bounds.min.x, bounds.min.z}, kMarginBeyondFurniture);
    extent.add({bounds.max.x, bounds.max.z}, kMarginBeyondFurniture);
  }
  const std::array<Wall, 4> walls = wallsAround(extent, floorY);
  const WindowPlace window = placeWindow(room, walls);

  // Step 4: the objects, the room's shell first.
  Piece floor{"Floor", floorShape(extent, floorY)};
  Piece wallPiece{"Walls", wallsShape(walls, window, extent, floorY)};
  Piece windowPiece{"Window", windowShape(walls[window.wall], window)};
  addPiece(scene, root, finishes, floor);
  addPiece(scene, root, finishes, wallPiece);
  addPiece(scene, root, finishes, windowPiece);
  for (Piece& piece : pieces)
    addPiece(scene, root, finishes, piece);
}

void ArRoomScenery::awake() {
  if (const auto* simulated = dynamic_cast<const SimulatedArBackend*>(&scene().ar()))
    buildArRoomScenery(scene(), gameObject(), simulated->room());
}

}  // namespace habitaro
