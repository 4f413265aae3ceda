/*
 * Tests how a plane's outline becomes triangles, then a mesh with a faded rim, then the mesh of a
 * renderer in a scene. The helpers at the top measure area, containment and edge distance on their
 * own, so the results are compared with geometry worked out here. The later tests go through the
 * component: addDottedPlaneVisual prepares an object, setPlane fills its mesh, and a copied object
 * must get a mesh of its own.
 */
#include "platform/ar/dotted_plane_visual.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/ar/plane_outline.h"
#include "platform/ar/simulated_room.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world/mesh_renderer.h"

namespace habitaro {
namespace {

using Outline = std::vector<glm::vec2>;

float cross(glm::vec2 a, glm::vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Sums the cross products of neighbouring corners, which gives twice the signed area. For the unit
// square the terms are 0, 1, 1 and 0, so the result is 1. Taking the absolute value makes the
// winding irrelevant, which the clockwise cases need.
float area(const Outline& outline) {
  float sum = 0.0f;
  for (std::size_t i = 0; i < outline.size(); ++i)
    sum += cross(outline[i], outline[(i + 1) % outline.size()]);
  return std::abs(sum) * 0.5f;
}

// Counts the edges crossed by a ray from p towards +x; an odd count means inside. For (0.5, 0.5)
// in the unit square only the edge at x = 1 is crossed, so the result is true. Points exactly on
// an edge may fall either way, so callers should not rely on them.
bool inside(const Outline& outline, glm::vec2 p) {
  bool in = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const glm::vec2 a = outline[i];
    const glm::vec2 b = outline[j];
    // The first comparison fails for an edge with equal y at both ends, so the division after it
    // never has a zero divisor.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

float distanceToOutline(const Outline& outline, glm::vec2 p) {
  float best = INFINITY;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const glm::vec2 a = outline[i];
    const glm::vec2 b = outline[(i + 1) % outline.size()];
    // Clamping t keeps the nearest point on the edge itself rather than on its endless line. Two
    // equal neighbouring corners would make this 0 / 0, so outlines passed here need distinct
    // ones.
    const float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
    best = std::min(best, glm::distance(p, a + (b - a) * t));
  }
  return best;
}

struct OutlineCase {
  std::string name;
  Outline outline;
};

// Covers both windings, inward corners and corners lying in the middle of a straight edge. The
// comb has several inward corners, where a simple fan from one corner would leave the outline.
std::vector<OutlineCase> outlines() {
  Outline clockwise = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  return {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"clockwise square", clockwise},
      {"L shape", {{0, 0}, {2, 0}, {2, 0.5f}, {0.5f, 0.5f}, {0.5f, 2}, {0, 2}}},
      {"comb",
       {{0, 0},
        {3, 0},
        {3, 2},
        {2.5f, 2},
        {2.5f, 0.5f},
        {1.5f, 0.5f},
        {1.5f, 2},
        {1, 2},
        {1, 0.5f},
        {0.5f, 0.5f},
        {0.5f, 2},
        {0, 2}}},
      {"corners on straight runs", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0, 1}}},
      {"built-in floor", builtInRoom().planes[0].outline},
  };
}

TEST(DottedPlaneVisual, TrianglesCoverEachOutlineExactlyAndStayInsideIt) {
  for (const OutlineCase& c : outlines()) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint32_t> triangles = triangulateOutline(c.outline);
    // A simple polygon with n corners splits into n - 2 triangles: the L shape has 6 corners, so 4
    // triangles and 12 indices. The assertion also keeps the loop below from reading past the end.
    ASSERT_EQ(triangles.size(), (c.outline.size() - 2) * 3);
    float covered = 0.0f;
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
      const glm::vec2 a = c.outline[triangles[t]];
      const glm::vec2 b = c.outline[triangles[t + 1]];
      const glm::vec2 d = c.outline[triangles[t + 2]];
      // Twice the triangle's signed area. It must not be negative even for the clockwise square,
      // so the triangles come out counter-clockwise whatever the outline's winding.
      const float twice = cross(b - a, d - a);
      EXPECT_GE(twice, 0.0f) << "triangle " << t / 3 << " is turned over";
      covered += twice * 0.5f;
      // Corners on a straight run may give triangles with no area, whose middle lies on an edge
      // where the inside test is unreliable. They still count towards the total above.
      if (twice > 1e-6f) {
        EXPECT_TRUE(inside(c.outline, (a + b + d) / 3.0f)) << "triangle " << t / 3;
      }
    }
    // Equal area together with middles inside the outline rules out both gaps and overlaps of any
    // notable size.
    EXPECT_NEAR(covered, area(c.outline), 1e-4f);
  }
}

TEST(DottedPlaneVisual, NoMeshForOutlinesWithoutArea) {
  EXPECT_TRUE(triangulateOutline({{0, 0}, {1, 0}}).empty());
  EXPECT_TRUE(triangulateOutline({{0, 0}, {1, 0}, {2, 0}}).empty());
  EXPECT_EQ(makeDottedPlaneMesh({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0.1f, 0.1f, 0.0f), nullptr);
}

TEST(DottedPlaneVisual, FadesFromTheOutlineToASolidMiddle) {
  struct Case {
    std::string name;
    Outline outline;
    float expectedBand;
  };
  // The band asked for below is 0.12. The table top's smaller side is 0.2, and a quarter of that
  // is 0.05, so there the narrower band is expected.
  const Case cases[] = {
      {"large floor", {{-2, 0}, {2, 0}, {2, 3}, {-2, 3}}, 0.12f},
      {"small table top: a quarter of its smaller side",
       {{0, 0}, {0.6f, 0}, {0.6f, 0.2f}, {0, 0.2f}},
       0.05f},
      {"L shape, clockwise", {{0, 0}, {0, 2}, {0.5f, 2}, {0.5f, 0.5f}, {2, 0.5f}, {2, 0}}, 0.12f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mesh = makeDottedPlaneMesh(c.outline, 0.1f, 0.12f, 0.003f);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->colors.size(), mesh->positions.size());
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
      const glm::vec3 p = mesh->positions[i];
      EXPECT_FLOAT_EQ(p.y, 0.003f);
      const float distance = distanceToOutline(c.outline, {p.x, p.z});
      // Vertices are either fully transparent or fully opaque, so the fade comes from blending
      // between them across the band. Exact comparison is intended: an in-between alpha fails in
      // the other branch.
      if (mesh->colors[i].a == 0.0f) {
        EXPECT_NEAR(distance, 0.0f, 1e-5f) << "a transparent vertex off the outline";
      } else {
        EXPECT_EQ(mesh->colors[i].a, 1.0f);
        EXPECT_TRUE(inside(c.outline, {p.x, p.z})) << "an opaque vertex outside";
        // A band's width from every edge: at a corner turning inwards, the inset corner is that
        // far from both edges' lines, and farther from the corner itself.
        EXPECT_GE(distance, c.expectedBand - 1e-4f) << "vertex " << i;
        // At a right-angled inward corner the inset vertex is off by the band along both axes, so
        // its distance is the band times the square root of 2: about 0.17 for 0.12.
        EXPECT_LE(distance, c.expectedBand * std::sqrt(2.0f) + 1e-4f) << "vertex " << i;
      }
    }
  }
}

// Keeps a handle on the sink after adding it to the scene's log, so a test can read the entries
// back.
struct VisualFixture {
  std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
  Scene scene;
  VisualFixture() { scene.log().addSink(log); }
};

ArPlane tableTop() {
  ArPlane plane;
  plane.name = "table";
  plane.boundary = {{-0.5f, -0.3f}, {0.5f, -0.3f}, {0.5f, 0.3f}, {-0.5f, 0.3f}};
  plane.extents = {1.0f, 0.6f};
  return plane;
}

TEST(DottedPlaneVisual, ShapesItsRendererAndLeavesTheTemplatesMeshAlone) {
  VisualFixture fixture;
  GameObject& prefab = fixture.scene.createObject("planePrefab");
  addDottedPlaneVisual(prefab);
  auto* renderer = prefab.getComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_FALSE(renderer->castShadows);
  ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
  EXPECT_EQ(renderer->sharedMaterials[0]->alphaMode, MaterialAlphaMode::Blend);
  EXPECT_NE(renderer->sharedMaterials[0]->getTexture("baseColorTexture"), nullptr);

  prefab.getComponent<DottedPlaneVisual>()->setPlane(tableTop());
  ASSERT_NE(renderer->mesh, nullptr);
  EXPECT_NEAR(renderer->mesh->bounds.size().x, 1.0f, 1e-5f);
  EXPECT_NEAR(renderer->mesh->bounds.size().z, 0.6f, 1e-5f);
  const std::shared_ptr<Mesh> prefabMesh = renderer->mesh;

  // Copied only after the prefab has a mesh, so that reshaping the copy has something of the
  // template's to disturb.
  GameObject& copy = fixture.scene.instantiate(prefab);
  ArPlane floor = tableTop();
  floor.boundary = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
  copy.getComponent<DottedPlaneVisual>()->setPlane(floor);
  EXPECT_NEAR(copy.getComponent<MeshRenderer>()->mesh->bounds.size().x, 4.0f, 1e-5f);
  // The pointer check alone would miss a shared mesh that was changed in place, so the width is
  // checked again too.
  EXPECT_EQ(renderer->mesh, prefabMesh);
  EXPECT_NEAR(renderer->mesh->bounds.size().x, 1.0f, 1e-5f);
}

TEST(DottedPlaneVisual, WithoutARendererSaysSo) {
  VisualFixture fixture;
  GameObject& object = fixture.scene.createObject("bare");
  object.addComponent<DottedPlaneVisual>().setPlane(tableTop());
  ASSERT_FALSE(fixture.log->entries().empty());
  EXPECT_EQ(fixture.log->entries().back().level, LogLevel::Error);
  // The message has to contain the object's name, so the log tells which object lacks a renderer.
  EXPECT_NE(fixture.log->entries().back().text.find("bare"), std::string::npos);
}

}  // namespace
}  // namespace habitaro
