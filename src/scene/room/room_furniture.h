#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ar/simulated_room.h"
#include "platform/world/material.h"
#include "scene/room/room_mesh_builder.h"

namespace habitaro::room {

// The surfaces of the simulated room; a piece's sub-meshes are numbered by these.
enum class Finish {
  Floor,
  Wall,
  Ceiling,
  Trim,
  Oak,
  Walnut,
  SofaFabric,
  ChairFabric,
  Brass,
  Shade,
  Terracotta,
  Leaves,
  Rug,
  Outside,
  Curtain,
  Books,
};

// One material per finish, made once for the whole room and shared by its pieces.
class RoomFinishes {
 public:
  RoomFinishes();
  const std::shared_ptr<Material>& operator[](Finish finish) const;
  // The materials of a mesh built with these slots, in sub-mesh order.
  std::vector<std::shared_ptr<Material>> forSlots(const std::vector<int>& slots) const;

 private:
  std::vector<std::shared_ptr<Material>> materials_;
};

// A piece of the room's furniture of that kind (see SimulatedRoom::Decor), standing on y = 0,
// centred on the y axis, its front facing +z; nullopt for a kind the room does not know. The
// window is not a piece: it belongs to a wall.
std::optional<MeshBuilder> decorShape(std::string_view kind);
// Whether pieces of that kind stand up from the floor (and so cast a shadow).
bool decorStands(std::string_view kind);

// A table under a raised plane, in world space: a wooden top that is the plane's outline, its
// upper face at the plane's height, on four legs under the corners of a four-cornered outline,
// else on a pedestal under its middle. `floorY` is where the legs stand.
MeshBuilder tableShape(const SimulatedRoom::Plane& plane, float floorY);

}  // namespace habitaro::room
