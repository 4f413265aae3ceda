/*
 * Shapes the room's furniture from simple solids and holds the materials they are drawn with. The
 * link between the two is the slot number, which is the value of a Finish: a shape calls slot()
 * before the parts it applies to, and RoomFinishes::forSlots turns such numbers back into
 * materials. decorShape picks a fixed shape by name, built around the origin with its underside at
 * or just above y 0, while tableShape follows a plane's outline and height in the plane's own
 * coordinates.
 */
#include "scene/room/room_furniture.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "scene/room/room_pictures.h"

namespace habitaro::room {
namespace {

// Relies on Books being the last Finish and on the values running from 0 without gaps. A finish
// added after Books would index past the end of the materials.
constexpr int kFinishCount = static_cast<int>(Finish::Books) + 1;

int slotOf(Finish finish) {
  return static_cast<int>(finish);
}

glm::mat4 at(float x, float y, float z) {
  return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
}
// The rotation is applied in the place's own axes, so the part turns about its own origin. A
// positive angle tips the top towards local +z, a negative one towards -z.
glm::mat4 tiltedX(const glm::mat4& place, float radians) {
  return glm::rotate(place, radians, glm::vec3(1.0f, 0.0f, 0.0f));
}

// The colour also tints the picture, since the base colour factor multiplies the texture; finishes
// whose picture should show unchanged pass white. Without a picture the plain colour is used.
std::shared_ptr<Material> finishMaterial(const char* name, glm::vec3 color, float roughness,
                                         std::shared_ptr<const MaterialTexture> picture = nullptr,
                                         float metallic = 0.0f) {
  auto material = std::make_shared<Material>();
  material->name = name;
  material->setColor("baseColorFactor", glm::vec4(color, 1.0f));
  material->setFloat("metallicFactor", metallic);
  material->setFloat("roughnessFactor", roughness);
  if (picture) material->setTexture("baseColorTexture", std::move(picture));
  return material;
}

// Seat cushions on a base between two arms, back cushions leaning on a back, on short legs.
MeshBuilder sofa(int seats, Finish fabric) {
  MeshBuilder b;
  const float arm = seats == 1 ? 0.16f : 0.18f;
  const float seat = seats == 1 ? 0.6f : 0.62f;
  const float w = seat * static_cast<float>(seats) + arm * 2.0f;
  const float d = 0.9f;
  const float legs = 0.12f;
  const float tile = kWeaveTileMetres;
  b.slot(slotOf(fabric));
  b.box(at(0, legs + 0.11f, 0), {w, 0.22f, d}, 0.03f, 2, tile);
  for (const float side : {-1.0f, 1.0f})
    b.box(at(side * (w / 2 - arm / 2), legs + 0.31f, 0.01f), {arm, 0.62f, d - 0.02f}, 0.06f, 3,
          tile);
  b.box(at(0, legs + 0.36f, -d / 2 + 0.09f), {w - 0.02f, 0.72f, 0.18f}, 0.05f, 2, tile);
  const float inner = (w - arm * 2.0f) / static_cast<float>(seats);
  for (int i = 0; i < seats; ++i) {
    const float x = -w / 2 + arm + inner * (static_cast<float>(i) + 0.5f);
    // The seat cushion's underside is at legs + 0.22, exactly the top of the base. It is 0.012
    // narrower than its share of the width, which leaves a visible seam between neighbours.
    b.box(at(x, legs + 0.295f, 0.09f), {inner - 0.012f, 0.15f, d - 0.2f}, 0.05f, 2, tile, 0.02f, 3);
    // The negative tilt leans the cushion's top towards the back.
    b.box(tiltedX(at(x, legs + 0.58f, -d / 2 + 0.27f), -0.16f), {inner - 0.02f, 0.42f, 0.16f},
          0.06f, 2, tile);
  }
  b.slot(slotOf(Finish::Walnut));
  for (const float x : {-w / 2 + 0.08f, w / 2 - 0.08f}) {
    for (const float z : {-d / 2 + 0.08f, d / 2 - 0.08f})
      b.cylinder(at(x, 0, z), 0.015f, 0.022f, legs, 10, kGrainTileMetres);
  }
  return b;
}

// A round top on three splayed legs.
MeshBuilder sideTable() {
  MeshBuilder b;
  b.slot(slotOf(Finish::Oak)).cylinder(at(0, 0.52f, 0), 0.25f, 0.25f, 0.03f, 32, kGrainTileMetres);
  b.slot(slotOf(Finish::Walnut));
  for (int i = 0; i < 3; ++i) {
    const float angle = static_cast<float>(i) * 2.0943951f;
    // The legs stand a third of a turn apart, each turned so that its local z points outward. The
    // negative tilt then brings the top inward, from 0.19 at the floor to about 0.12 under the
    // table top.
    const glm::mat4 foot = glm::rotate(at(std::sin(angle) * 0.19f, 0, std::cos(angle) * 0.19f),
                                       angle, glm::vec3(0, 1, 0));
    // Tilted, a leg of 0.53 reaches about 0.525 high, just inside the top that begins at 0.52, so
    // no gap shows.
    b.cylinder(tiltedX(foot, -0.14f), 0.011f, 0.018f, 0.53f, 8, kGrainTileMetres);
  }
  return b;
}

// A linen drum shade on a brass stem and base; the shade glows a little, as a lamp that is on.
MeshBuilder floorLamp() {
  MeshBuilder b;
  b.slot(slotOf(Finish::Brass));
  b.cylinder(at(0, 0, 0), 0.16f, 0.145f, 0.03f, 32);
  // The stem ends at 1.48, inside the shade, which spans 1.3 to 1.6.
  b.cylinder(at(0, 0.03f, 0), 0.012f, 0.012f, 1.45f, 10);
  b.slot(slotOf(Finish::Shade)).cylinder(at(0, 1.3f, 0), 0.22f, 0.165f, 0.3f, 40, 1.0f, true);
  return b;
}

// A snake plant: stiff blades fanning out of a terracotta pot.
MeshBuilder plant() {
  MeshBuilder b;
  b.slot(slotOf(Finish::Terracotta)).cylinder(at(0, 0, 0), 0.15f, 0.19f, 0.4f, 24);
  b.slot(slotOf(Finish::Leaves));
  constexpr int kBlades = 11;
  for (int i = 0; i < kBlades; ++i) {
    const float heading = static_cast<float>(i) * 2.39996323f;  // the golden angle
    // The remainders vary lean, length and distance from the centre without random numbers, so the
    // plant has the same shape on every build. Lengths run from 0.5 to 0.74.
    const float lean = 0.08f + 0.05f * static_cast<float>(i % 4);
    const float length = 0.5f + 0.06f * static_cast<float>((i * 7) % 5);
    const float from = 0.04f + 0.012f * static_cast<float>(i % 5);
    glm::mat4 blade = glm::rotate(at(std::sin(heading) * from, 0.38f, std::cos(heading) * from),
                                  heading, glm::vec3(0, 1, 0));
    // An ellipsoid is centred on its place, so it is moved up half its length after the tilt. The
    // blade then leans from its lower end, which sits at 0.38, just below the pot's rim at 0.4.
    blade = glm::translate(tiltedX(blade, lean), glm::vec3(0, length / 2, 0));
    b.ellipsoid(blade, {0.04f, length / 2, 0.01f}, 8, 6);
  }
  return b;
}

// A flat woven rug; it lies a hair above the floor and under the plane visuals' lift.
MeshBuilder rug() {
  MeshBuilder b;
  constexpr float kHalfWidth = 1.0f;
  constexpr float kHalfDepth = 0.7f;
  constexpr float kHeight = 0.0015f;
  // The corners run counter-clockwise seen from above, so the face points up; the uv range lays
  // the picture over the rug once.
  b.slot(slotOf(Finish::Rug))
      .quad({-kHalfWidth, kHeight, -kHalfDepth}, {-kHalfWidth, kHeight, kHalfDepth},
            {kHalfWidth, kHeight, kHalfDepth}, {kHalfWidth, kHeight, -kHalfDepth}, {0, 0}, {1, 1});
  return b;
}

// A low bookcase of two shelves filled with books.
MeshBuilder shelf() {
  MeshBuilder b;
  constexpr float kWidth = 1.2f;
  constexpr float kDepth = 0.34f;
  constexpr float kHeight = 0.8f;
  constexpr float kBoard = 0.025f;
  const float tile = kGrainTileMetres;
  b.slot(slotOf(Finish::Oak));
  for (const float side : {-1.0f, 1.0f})
    b.box(at(side * (kWidth - kBoard) / 2, kHeight / 2, 0), {kBoard, kHeight, kDepth}, 0.004f, 1,
          tile);
  for (const float y : {0.06f, 0.42f, kHeight - kBoard / 2})
    b.box(at(0, y, 0), {kWidth - kBoard, kBoard, kDepth}, 0.004f, 1, tile);
  b.box(at(0, kHeight / 2, -kDepth / 2 + 0.005f), {kWidth - kBoard, kHeight, 0.01f});
  b.slot(slotOf(Finish::Books));
  const glm::vec3 covers[] = {{0.55f, 0.18f, 0.14f}, {0.16f, 0.28f, 0.45f}, {0.8f, 0.7f, 0.5f},
                              {0.2f, 0.4f, 0.28f},   {0.85f, 0.82f, 0.76f}, {0.35f, 0.3f, 0.28f},
                              {0.7f, 0.5f, 0.2f}};
  // Runs on across both shelves, so the upper one doesn't repeat the lower one's sequence from its
  // start.
  int n = 0;
  for (const float base : {0.06f + kBoard / 2, 0.42f + kBoard / 2}) {
    float x = -kWidth / 2 + kBoard + 0.02f;
    // The lower shelf is full; the upper one has a gap where a few books lean.
    const float end = base < 0.3f ? kWidth / 2 - kBoard - 0.02f : 0.2f;
    // A book may start up to 0.05 before the end and be 0.055 thick, so it can pass `end` by at
    // most 0.005, well within the 0.02 kept free beside the board.
    while (x < end - 0.05f) {
      const float thickness = 0.025f + 0.01f * static_cast<float>((n * 5) % 4);
      const float height = 0.19f + 0.025f * static_cast<float>((n * 3) % 4);
      // The cover colour goes into the mesh, which lets all books share one white material.
      b.color(glm::vec4(covers[n % 7], 1.0f));
      b.box(at(x + thickness / 2, base + height / 2, 0.01f), {thickness, height, 0.22f});
      x += thickness + 0.003f;
      ++n;
    }
  }
  // Back to white, so that parts added to this builder later aren't tinted like the last book.
  b.color(glm::vec4(1.0f));
  return b;
}

}  // namespace

RoomFinishes::RoomFinishes() {
  // Sized before the first set(), which assigns by index and doesn't grow the vector.
  materials_.resize(kFinishCount);
  auto set = [&](Finish finish, std::shared_ptr<Material> material) {
    materials_[static_cast<std::size_t>(finish)] = std::move(material);
  };
  // Painted once and shared by the finishes that use them.
  const auto grain = woodGrainPicture();
  const auto weave = weavePicture();
  set(Finish::Floor,
      finishMaterial("room floor", glm::vec3(0.86f, 0.84f, 0.82f), 0.5f, floorBoardsPicture()));
  set(Finish::Wall, finishMaterial("room wall", glm::vec3(0.8f, 0.77f, 0.72f), 0.95f));
  // Lit from below by the room only, a ceiling shows far darker than it looks to the eye.
  auto ceiling = finishMaterial("room ceiling", glm::vec3(0.8f, 0.79f, 0.77f), 1.0f);
  ceiling->unlit = true;
  set(Finish::Ceiling, ceiling);
  set(Finish::Trim, finishMaterial("room trim", glm::vec3(0.86f), 0.5f));
  set(Finish::Oak, finishMaterial("room oak", glm::vec3(0.66f, 0.46f, 0.27f), 0.55f, grain));
  set(Finish::Walnut, finishMaterial("room walnut", glm::vec3(0.26f, 0.16f, 0.1f), 0.5f, grain));
  set(Finish::SofaFabric,
      finishMaterial("room sofa fabric", glm::vec3(0.3f, 0.35f, 0.4f), 0.95f, weave));
  set(Finish::ChairFabric,
      finishMaterial("room chair fabric", glm::vec3(0.62f, 0.4f, 0.13f), 0.95f, weave));
  set(Finish::Brass,
      finishMaterial("room brass", glm::vec3(0.9f, 0.72f, 0.42f), 0.35f, nullptr, 1.0f));
  auto shade = finishMaterial("room lamp shade", glm::vec3(0.9f, 0.86f, 0.78f), 0.9f, weave);
  // The shade is a thin shell, so its inner side has to be drawn too.
  shade->doubleSided = true;
  shade->setColor("emissiveFactor", glm::vec4(0.3f, 0.24f, 0.14f, 0.0f));
  set(Finish::Shade, shade);
  set(Finish::Terracotta, finishMaterial("room pot", glm::vec3(0.55f, 0.26f, 0.16f), 0.9f));
  set(Finish::Leaves, finishMaterial("room leaves", glm::vec3(0.12f, 0.3f, 0.1f), 0.55f));
  set(Finish::Rug, finishMaterial("room rug", glm::vec3(1.0f), 1.0f, rugPicture()));
  auto outside = finishMaterial("room outside", glm::vec3(1.0f), 1.0f, outsidePicture());
  // Daylight through the glass: as bright as it is painted, whatever the room's light.
  outside->unlit = true;
  set(Finish::Outside, outside);
  set(Finish::Curtain,
      finishMaterial("room curtain", glm::vec3(0.86f, 0.83f, 0.77f), 0.95f, weave));
  set(Finish::Books, finishMaterial("room books", glm::vec3(1.0f), 0.7f));
}

const std::shared_ptr<Material>& RoomFinishes::operator[](Finish finish) const {
  return materials_[static_cast<std::size_t>(finish)];
}

// Returns one material per slot in the order given, repeats included. The materials are shared,
// not copied, so changing one changes it wherever it is used. A number outside the range, negative
// ones included, makes at() throw.
std::vector<std::shared_ptr<Material>> RoomFinishes::forSlots(const std::vector<int>& slots) const {
  std::vector<std::shared_ptr<Material>> materials;
  for (const int slot : slots)
    materials.push_back(materials_.at(static_cast<std::size_t>(slot)));
  return materials;
}

// Names must match exactly; an unknown one gives no shape instead of a substitute.
std::optional<MeshBuilder> decorShape(std::string_view kind) {
  if (kind == "sofa") return sofa(3, Finish::SofaFabric);
  if (kind == "armchair") return sofa(1, Finish::ChairFabric);
  if (kind == "side_table") return sideTable();
  if (kind == "floor_lamp") return floorLamp();
  if (kind == "plant") return plant();
  if (kind == "rug") return rug();
  if (kind == "shelf") return shelf();
  return std::nullopt;
}

// Answers true for unknown names as well, so it can't tell whether a kind exists; decorShape does
// that.
bool decorStands(std::string_view kind) {
  return kind != "rug";
}

// The top's upper face lies exactly at the plane's height, and its thickness goes downwards. The
// outline needs at least one corner, because the centre is an average over them.
MeshBuilder tableShape(const SimulatedRoom::Plane& plane, float floorY) {
  constexpr float kTop = 0.035f;
  MeshBuilder b;
  b.slot(slotOf(Finish::Oak)).slab(plane.outline, plane.y - kTop, plane.y, kGrainTileMetres);
  glm::vec2 centre(0.0f);
  for (glm::vec2 corner : plane.outline)
    centre += corner;
  centre /= static_cast<float>(plane.outline.size());
  const float legHeight = plane.y - kTop - floorY;
  // With the plane at the floor or less than the top's thickness above it there is no room for
  // legs, so the top is returned alone.
  if (legHeight <= 0.0f) return b;
  b.slot(slotOf(Finish::Walnut));
  // Four corners get a leg each; other outlines get one central column on a round foot.
  if (plane.outline.size() == 4) {
    for (glm::vec2 corner : plane.outline) {
      const glm::vec2 toward = centre - corner;
      const float length = glm::length(toward);
      // Moves the leg from the corner towards the centre by 0.07, or by 30 % of the way on small
      // tables: at a distance of 0.2 that is 0.06.
      const glm::vec2 leg = corner + toward * (std::min(0.07f, length * 0.3f) / length);
      b.cylinder(at(leg.x, floorY, leg.y), 0.018f, 0.024f, legHeight, 12, kGrainTileMetres);
    }
  } else {
    b.cylinder(at(centre.x, floorY, centre.y), 0.22f, 0.2f, 0.025f, 32, kGrainTileMetres);
    b.cylinder(at(centre.x, floorY, centre.y), 0.05f, 0.05f, legHeight, 16, kGrainTileMetres);
  }
  return b;
}

}  // namespace habitaro::room
