// The viewer's studio floor under the model at every scale the viewer allows: in every frame of
// a drag that enlarges, shrinks or turns the model, and after it while the centering still moves
// it, for models whose origin is not at their base.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "support/sample_models.h"
#include "support/viewer_stage.h"
#include "viewer/studio_floor.h"

namespace habitaro {
namespace {

// A stool: a seat on four legs, in model units, placed at `offset` from the model's origin.
void addStool(Scene& scene, GameObject& model, glm::vec3 offset) {
  sample_models::addModel(scene, "seat", sample_models::box({1.2f, 0.1f, 1.2f}), {},
                          offset + glm::vec3(0.0f, 1.0f, 0.0f), &model);
  for (const glm::vec2 corner :
       {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
    sample_models::addModel(scene, "leg", sample_models::box({0.08f, 0.95f, 0.08f}), {},
                            offset + glm::vec3(corner.x * 0.5f, 0.475f, corner.y * 0.5f), &model);
  }
}

// The world bounds of every vertex the model draws, from the vertices themselves.
Bounds drawnBounds(const GameObject& root) {
  Bounds drawn;
  forEachActiveObject(root, [&](const GameObject& object) {
    for (const Renderer* renderer : object.getComponents<Renderer>()) {
      const glm::mat4 toWorld = object.transform().localToWorld();
      for (const glm::vec3& p : renderer->mesh->positions)
        drawn.encapsulate(glm::vec3(toWorld * glm::vec4(p, 1.0f)));
    }
  });
  return drawn;
}

// How far the floor should lie under the model's lowest point: a hair, so that a flat bottom
// does not share the floor's plane.
float expectedSink(const Bounds& drawn) {
  const glm::vec3 size = drawn.size();
  return StudioFloor::kSinkOfSize * std::max({size.x, size.y, size.z});
}

struct Shape {
  const char* name;
  glm::vec3 stoolOffset;  // where the stool's feet stand, from the model's origin
};

struct Drag {
  const char* name;
  glm::vec2 pixels;  // moved over one second of 1/60 s frames; +y is up the screen
  float rootScale;   // the root's scale after it
};

TEST(StudioFloor, TheModelsLowestPointStaysOnTheFloorWhileADragScalesOrTurnsIt) {
  const float frameTime = 1.0f / 60.0f;
  const auto scaleAfter = [&](float pixelsUp) {
    return std::exp(kViewerScaleDegree * pixelsUp * frameTime);
  };
  const Shape shapes[] = {
      {"origin at the seat, high above the feet", {0.0f, -1.05f, 0.0f}},
      {"origin on the floor beside the stool", {1.5f, 0.0f, -0.8f}},
  };
  const Drag drags[] = {
      {"down the whole screen: the smallest scale", {0.0f, -1920.0f}, kViewerMinScale},
      {"a quarter down", {0.0f, -480.0f}, scaleAfter(-480.0f)},
      {"across: turned, not scaled", {1000.0f, 0.0f}, 1.0f},
      {"a quarter up", {0.0f, 480.0f}, scaleAfter(480.0f)},
      {"a third up", {0.0f, 640.0f}, scaleAfter(640.0f)},
      {"up the whole screen: the largest scale", {0.0f, 1920.0f}, kViewerMaxScale},
  };
  // World units: the fitted models are some 2,000 units across.
  const float tolerance = 1e-5f * kViewerCameraDistance;
  for (const Shape& shape : shapes) {
    for (const Drag& drag : drags) {
      SCOPED_TRACE(std::string(shape.name) + ", " + drag.name);
      testing::ViewerStage stage;
      GameObject& model = stage.scene.createObject("Model");
      addStool(stage.scene, model, shape.stoolOffset);
      model.setActive(false);
      stage.show(model);
      stage.frames(180);
      ASSERT_FALSE(stage.controller->activateCenteringScaling);
      const GameObject& studio = *stage.controller->studio;
      // Zero when the floor lies its hair under the model's lowest point.
      const auto floorGap = [&] {
        const Bounds drawn = drawnBounds(*stage.root);
        return studio.transform().position().y - (drawn.min.y - expectedSink(drawn));
      };
      ASSERT_NEAR(floorGap(), 0.0f, tolerance);
      // Under the model, never through it: a flat bottom would fight the floor for depth.
      EXPECT_LT(studio.transform().position().y, drawnBounds(*stage.root).min.y - tolerance);

      // One finger from the middle of the screen, in equal steps; the floor is checked in
      // every frame, as each is drawn.
      const glm::vec2 from = glm::vec2(540.0f, 960.0f) - drag.pixels * 0.5f;
      Input& input = stage.scene.input();
      input.touchDown(0, from);
      stage.frames(1);
      float widestGap = 0.0f;
      for (int i = 1; i <= 60; ++i) {
        input.touchMove(0, from + drag.pixels * (static_cast<float>(i) / 60.0f));
        stage.frames(1);
        widestGap = std::max(widestGap, std::abs(floorGap()));
      }
      input.touchUp(0);
      for (int i = 0; i < 60; ++i) {
        stage.frames(1);
        widestGap = std::max(widestGap, std::abs(floorGap()));
      }
      EXPECT_NEAR(stage.root->transform().localScale().x, drag.rootScale, 1e-3f);
      EXPECT_LE(widestGap, tolerance);
    }
  }
}

}  // namespace
}  // namespace habitaro
