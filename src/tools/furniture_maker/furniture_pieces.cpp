#include "tools/furniture_maker/furniture_pieces.h"

#include "tools/furniture_maker/furniture_textures.h"

namespace habitaro::furniture {
namespace {

constexpr float kHalfPi = 1.57079633f;
constexpr float kPi = 3.14159265f;

float tileOf(Role role) {
  switch (role) {
    case Role::Upholstery:
    case Role::Shade:
      return tileMetres(Family::Fabric);
    case Role::Wood:
      return tileMetres(Family::Wood);
    case Role::Metal:
      return tileMetres(Family::Metal);
    case Role::Bulb:
      return 1.0f;
  }
  return 1.0f;
}

// Collects the parts of one piece, one mesh per role.
class Builder {
 public:
  Builder& box(Role role, const Place& place, glm::vec3 size, BoxShape shape = {}) {
    shape.tile = tileOf(role);
    parts_[role].add(roundedBox(size, shape), place);
    return *this;
  }
  // An upright (tapered) cylinder standing at `place`.
  Builder& cylinder(Role role, const Place& place, float radius, float height,
                    CylinderShape shape = {}) {
    shape.tile = tileOf(role);
    parts_[role].add(roundedCylinder(radius, height, shape), place);
    return *this;
  }
  // The same with the texture laid flat from above, as the planks of a round top run straight
  // across it (a lathe's coordinates would run the grain round it in rings of spokes).
  Builder& plank(Role role, const Place& place, float radius, float height, CylinderShape shape) {
    Mesh mesh = roundedCylinder(radius, height, shape);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i)
      mesh.uvs[i] = glm::vec2(mesh.positions[i].x, mesh.positions[i].z) / tileOf(role) + 0.5f;
    parts_[role].add(mesh, place);
    return *this;
  }
  // A horizontal rod along x, centred at `place`.
  Builder& rodX(Role role, const Place& place, float radius, float length) {
    return cylinder(role, place.rz(-kHalfPi).move(0, -length / 2, 0), radius, length);
  }
  Builder& torus(Role role, const Place& place, float radius, float tube) {
    parts_[role].add(furniture::torus(radius, tube, 64, 12, tileOf(role)), place);
    return *this;
  }
  Builder& sphere(Role role, const Place& place, float radius) {
    parts_[role].add(furniture::sphere(radius, 32, 16, tileOf(role)), place);
    return *this;
  }
  Builder& lathe(Role role, const Place& place, const Profile& profile, int segments) {
    parts_[role].add(furniture::lathe(profile, segments, tileOf(role)), place);
    return *this;
  }
  // A leg from the floor up to `height`, narrowing towards the floor.
  Builder& leg(Role role, float x, float z, float height, float radius) {
    CylinderShape shape;
    shape.radiusTop = radius;
    shape.rim = radius * 0.3f;
    return cylinder(role, at(x, 0, z), radius * 0.7f, height, shape);
  }
  Parts take() { return std::move(parts_); }

 private:
  Parts parts_;
};

BoxShape rounded(float radius, float bulge = 0.0f, int flat = 4) {
  BoxShape shape;
  shape.radius = radius;
  shape.bulge = bulge;
  shape.flat = flat;
  return shape;
}

// Seat cushions, back cushions leaning back, arms and a base on short wooden legs.
Parts sofa(int seats) {
  Builder p;
  const float arm = seats == 1 ? 0.16f : 0.18f;
  const float seat = seats == 1 ? 0.6f : 0.62f;
  const float w = seat * static_cast<float>(seats) + arm * 2;
  const float d = 0.9f;
  const float legH = 0.12f;
  for (const float x : {-w / 2 + 0.08f, w / 2 - 0.08f}) {
    for (const float z : {-d / 2 + 0.08f, d / 2 - 0.08f})
      p.leg(Role::Wood, x, z, legH, 0.022f);
  }
  p.box(Role::Upholstery, at(0, legH + 0.11f, 0), {w, 0.22f, d}, rounded(0.03f));
  for (const float s : {-1.0f, 1.0f}) {
    p.box(Role::Upholstery, at(s * (w / 2 - arm / 2), legH + 0.31f, 0.01f), {arm, 0.62f, d - 0.02f},
          rounded(0.07f, 0.0f, 6));
  }
  p.box(Role::Upholstery, at(0, legH + 0.36f, -d / 2 + 0.09f), {w - 0.02f, 0.72f, 0.18f},
        rounded(0.05f, 0.0f, 6));
  const float inner = (w - arm * 2) / static_cast<float>(seats);
  for (int i = 0; i < seats; ++i) {
    const float x = -w / 2 + arm + inner * (static_cast<float>(i) + 0.5f);
    p.box(Role::Upholstery, at(x, legH + 0.22f + 0.075f, 0.09f), {inner - 0.012f, 0.15f, d - 0.2f},
          rounded(0.05f, 0.025f, 8));
    // Back cushions are built lying down (their puffy side up) and stood up, leaning back.
    p.box(Role::Upholstery, at(x, legH + 0.6f, -d / 2 + 0.26f).rx(-0.16f).rx(kHalfPi),
          {inner - 0.02f, 0.16f, 0.44f}, rounded(0.05f, 0.03f, 8));
  }
  return p.take();
}

// A round wooden top on three legs that splay out towards the floor, held by a brass ring.
Parts sideTable() {
  Builder p;
  constexpr float kHeight = 0.55f;
  constexpr float kRadius = 0.26f;
  CylinderShape top;
  top.rim = 0.01f;
  top.segments = 96;
  top.rimSteps = 6;
  p.plank(Role::Wood, at(0, kHeight - 0.032f, 0), kRadius, 0.032f, top);
  for (int i = 0; i < 3; ++i) {
    const float a = static_cast<float>(i) * 2.0f * kPi / 3.0f;
    CylinderShape leg;
    leg.radiusTop = 0.018f;
    leg.segments = 24;
    leg.sideSteps = 8;
    p.cylinder(Role::Wood, at(std::sin(a) * 0.2f, 0, std::cos(a) * 0.2f).ry(a).rx(-0.14f), 0.011f,
               kHeight - 0.03f, leg);
  }
  p.torus(Role::Metal, at(0, 0.2f, 0), 0.166f, 0.007f);
  return p.take();
}

// A drum shade of linen over a brass stem on a round base, a warm bulb inside.
Parts floorLamp() {
  Builder p;
  constexpr float kHeight = 1.55f;
  constexpr float kBase = 0.16f;
  CylinderShape base;
  base.radiusTop = kBase * 0.9f;
  base.rim = 0.01f;
  base.segments = 64;
  base.rimSteps = 6;
  p.cylinder(Role::Metal, at(0, 0, 0), kBase, 0.03f, base);
  CylinderShape stem;
  stem.segments = 24;
  stem.sideSteps = 12;
  p.cylinder(Role::Metal, at(0, 0.03f, 0), 0.012f, kHeight - 0.03f, stem);
  const Place top = at(0, kHeight, 0);
  constexpr float kShadeRadius = 0.22f;
  constexpr float kShadeHeight = 0.3f;
  // A slanted band with rolled rims, open above and below.
  const float rb = kShadeRadius;
  const float rt = kShadeRadius * 0.75f;
  Profile shade;
  shade.arc(rb, 0, 0.003f, -kPi, 0, 4)
      .point(rt + 0.003f, kShadeHeight, 1, (rb - rt) / kShadeHeight)
      .arc(rt, kShadeHeight, 0.003f, 0, kPi, 4)
      .point(rb - 0.003f, 0, -1, -(rb - rt) / kShadeHeight);
  p.lathe(Role::Shade, top.move(0, -kShadeHeight * 0.6f, 0), shade, 160);
  p.sphere(Role::Bulb, top.move(0, -kShadeHeight * 0.35f, 0), 0.045f);
  CylinderShape socket;
  socket.segments = 24;
  p.cylinder(Role::Metal, top.move(0, -kShadeHeight * 0.15f, 0), 0.018f, 0.04f, socket);
  return p.take();
}

}  // namespace

std::vector<Piece> shippedFurniture() {
  std::vector<Piece> pieces;
  pieces.push_back({"armchair", sofa(1)});
  pieces.push_back({"sofa", sofa(3)});
  pieces.push_back({"side_table", sideTable()});
  pieces.push_back({"floor_lamp", floorLamp()});
  return pieces;
}

}  // namespace habitaro::furniture
