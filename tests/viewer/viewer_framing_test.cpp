// The viewer's framing: however far a vertical drag enlarges the model, its lowest point stays on
// screen above the viewer page's bottom UI (the hint over the "View in your room" button), and
// the camera leaves the fitted view alone while the foot is above that line anyway.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "support/sample_models.h"
#include "support/viewer_stage.h"
#include "viewer/viewer_framing.h"

namespace habitaro {
namespace {

// The hint as the viewer page lays it out: 64 high, centred 300 above the canvas's bottom, so
// its top is 332 canvas units up (pixels on the stage's 1080x1920 screen).
constexpr float kHintTop = 332.0f;

RectTransform& addHint(Scene& scene) {
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<RectTransform>();
  canvas.addComponent<Canvas>().fit = ScreenFit::PortraitColumn;
  GameObject& hint = scene.createObject("Hint", &canvas);
  auto& rect = hint.addComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = glm::vec2(0.5f, 0.0f);
  rect.anchoredPosition = glm::vec2(0.0f, 300.0f);
  rect.sizeDelta = glm::vec2(1000.0f, 64.0f);
  return rect;
}

// The lowest screen height, in pixels from the bottom, of any vertex the model draws, as the
// viewer camera sees it now.
float lowestOnScreen(testing::ViewerStage& stage) {
  const Camera& camera = *stage.controller->camera;
  const int width = stage.scene.screen().width;
  const int height = stage.scene.screen().height;
  const Rect view = camera.viewportFor(width, height);
  const glm::mat4 viewProjection =
      camera.projectionMatrix(static_cast<int>(view.width()), static_cast<int>(view.height())) *
      camera.viewMatrix();
  float lowest = std::numeric_limits<float>::max();
  forEachActiveObject(*stage.root, [&](const GameObject& object) {
    for (const Renderer* renderer : object.getComponents<Renderer>()) {
      const glm::mat4 toClip = viewProjection * object.transform().localToWorld();
      for (const glm::vec3& p : renderer->mesh->positions) {
        const glm::vec4 clip = toClip * glm::vec4(p, 1.0f);
        lowest = std::min(lowest, view.min.y + (clip.y / clip.w * 0.5f + 0.5f) * view.height());
      }
    }
  });
  return lowest;
}

struct Shape {
  const char* name;
  glm::vec3 size;  // of the box the model is, in model units
  bool tall;       // enlarged, its foot would reach down behind the hint
};

struct Drag {
  const char* name;
  float pixelsUp;  // over one second of 1/60 s frames
  bool enlarges;   // past the fitted size
};

TEST(ViewerFraming, TheFootStaysAboveTheBottomUiAtEveryScaleAndTheFittedViewIsLeftAlone) {
  const Shape shapes[] = {
      {"a tall lamp", {0.4f, 1.8f, 0.4f}, true},
      {"a long low sofa", {2.2f, 0.8f, 0.9f}, false},
      {"a cube", {1.0f, 1.0f, 1.0f}, false},
  };
  const Drag drags[] = {
      {"up the whole screen: the largest scale", 1920.0f, true},
      {"a third up", 640.0f, true},
      {"a quarter down", -480.0f, false},
      {"down the whole screen: the smallest scale", -1920.0f, false},
  };
  const float margin = kViewerFootMargin * 1920.0f;
  for (const Shape& shape : shapes) {
    for (const Drag& drag : drags) {
      SCOPED_TRACE(std::string(shape.name) + ", " + drag.name);
      testing::ViewerStage stage;
      RectTransform& hint = addHint(stage.scene);
      auto* framing = stage.controller->camera->gameObject().getComponent<ViewerFraming>();
      ASSERT_NE(framing, nullptr);
      framing->bottomUi = hint;
      ASSERT_NEAR(hint.screenRect().max.y, kHintTop, 0.5f);

      GameObject& model = stage.scene.createObject("Model");
      sample_models::addModel(stage.scene, "box", sample_models::box(shape.size), {},
                              glm::vec3(0.0f, shape.size.y * 0.5f, 0.0f), &model);
      model.setActive(false);
      stage.show(model);
      stage.frames(180);
      ASSERT_FALSE(stage.controller->activateCenteringScaling);
      const Transform& camera = stage.controller->camera->gameObject().transform();
      // Fitted, the model's foot is above the hint: the camera is where the viewer put it.
      EXPECT_GT(lowestOnScreen(stage), kHintTop + margin);
      EXPECT_EQ(camera.position(), framing->homePosition);

      const glm::vec2 from(540.0f, 960.0f - drag.pixelsUp * 0.5f);
      Input& input = stage.scene.input();
      input.touchDown(0, from);
      stage.frames(1);
      float lowest = std::numeric_limits<float>::max();
      for (int i = 1; i <= 60; ++i) {
        input.touchMove(0, from + glm::vec2(0.0f, drag.pixelsUp * static_cast<float>(i) / 60.0f));
        stage.frames(1);
        lowest = std::min(lowest, lowestOnScreen(stage));
      }
      input.touchUp(0);
      stage.frames(30);
      lowest = std::min(lowest, lowestOnScreen(stage));

      // In every frame the foot stayed above the hint (a pixel of rounding allowed).
      EXPECT_GE(lowest, kHintTop + margin - 1.0f);
      // A lowered camera holds the foot at the line rather than far above it: the model grew up
      // the screen. Otherwise the camera is at home.
      const bool lowered = camera.position() != framing->homePosition;
      if (lowered) {
        EXPECT_NEAR(lowestOnScreen(stage), kHintTop + margin, 2.0f);
        EXPECT_LT(camera.position().y, framing->homePosition.y);
      }
      if (!drag.enlarges) {
        EXPECT_FALSE(lowered);
      } else if (shape.tall) {
        EXPECT_TRUE(lowered);
      }
    }
  }
}

}  // namespace
}  // namespace habitaro
