/*
 * Checks that the camera's rays agree with what it draws. Viewpoint holds a camera that is moved
 * and turned off the axes, and its project() takes a world point to a pixel through the view and
 * projection matrices. Tests send such a pixel back through screenPointToRay() and expect the ray
 * to meet the point again. The pixels belong to the scene's screen, to a portrait column of it, or
 * to a target texture when one is set.
 */
#include "platform/world/camera.h"

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include "platform/scene.h"

namespace habitaro {
namespace {

constexpr float kTolerance = 1e-3f;

void expectNear(glm::vec3 actual, glm::vec3 expected) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], kTolerance) << "component " << i;
}

// Members are initialised in the order they are declared, so scene must stay ahead of object, and
// object ahead of camera.
struct Viewpoint {
  Scene scene;
  GameObject& object = scene.createObject("camera");
  Camera& camera = object.addComponent<Camera>();

  Viewpoint() {
    scene.screen().width = 1080;
    scene.screen().height = 1920;
    object.transform().setPosition({1, 2, -3});
    // The right-hand factor applies first: a tilt of 20 degrees about x, then a turn of 30 about
    // y.
    object.transform().setRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)) *
                                   glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));
  }

  // The screen pixel (origin bottom-left) where a world point is drawn.
  glm::vec2 project(glm::vec3 world, int width, int height) const {
    const glm::vec4 clip =
        camera.projectionMatrix(width, height) * camera.viewMatrix() * glm::vec4(world, 1.0f);
    // Dividing by w gives -1 to 1, which is then mapped to 0 to 1 and scaled: the middle, (0, 0),
    // becomes (540, 960) on a 1080x1920 screen.
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return (ndc * 0.5f + 0.5f) * glm::vec2(width, height);
  }
};

TEST(Camera, TheScreenCentreLooksAlongTheObjectsForwardAxis) {
  Viewpoint view;
  const Ray ray = view.camera.screenPointToRay({540, 960});
  expectNear(ray.direction, view.object.transform().forward());
  // The ray starts on the near plane.
  expectNear(ray.origin, view.object.transform().position() +
                             view.object.transform().forward() * view.camera.nearPlane);
}

TEST(Camera, ScreenPointToRayPassesThroughWhatIsDrawnAtThatPixel) {
  Viewpoint view;
  const glm::vec3 points[] = {{0, 0, 4}, {3, 4, 2}, {-2, 1, 6}, {1.5f, -1, 0.5f}};
  for (glm::vec3 point : points) {
    const glm::vec2 pixel = view.project(point, 1080, 1920);
    const Ray ray = view.camera.screenPointToRay(pixel);
    const glm::vec3 toPoint = point - ray.origin;
    // The point on the ray's line nearest to the target, equal to it only if the line passes
    // through. The dot product is a length along the ray only for a unit direction, which is
    // checked below.
    const glm::vec3 closest = ray.origin + ray.direction * glm::dot(toPoint, ray.direction);
    expectNear(closest, point);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, kTolerance);
  }
}

TEST(Camera, ScreenYGrowsUpwardsAndTheTargetTextureSetsTheSize) {
  Viewpoint view;
  view.object.transform().setRotation(glm::quat(1, 0, 0, 0));
  EXPECT_GT(view.camera.screenPointToRay({540, 1900}).direction.y, 0.1f);
  EXPECT_LT(view.camera.screenPointToRay({540, 20}).direction.y, -0.1f);

  // (100, 50) is the middle of this texture but close to a corner of the screen, so a ray straight
  // ahead shows that the texture's size is used.
  view.camera.targetTexture = std::make_shared<RenderTexture>(200, 100);
  expectNear(view.camera.screenPointToRay({100, 50}).direction, {0, 0, 1});
  EXPECT_FLOAT_EQ(view.camera.aspectFor(200, 100), 2.0f);
  // An aspect that has been set wins over the 200 / 100 = 2 of the size.
  view.camera.aspect = 0.5f;
  EXPECT_FLOAT_EQ(view.camera.aspectFor(200, 100), 0.5f);
}

// In a window wider than a phone the camera draws into the app's column, as the canvas does: a
// point is shot through the column's own pixels, and the column's aspect shapes the view.
TEST(Camera, APortraitColumnCameraShootsAndDrawsThroughTheColumnOfAWideScreen) {
  Viewpoint view;
  view.scene.screen().width = 1000;
  view.scene.screen().height = 700;
  view.camera.screenFit = ScreenFit::PortraitColumn;
  const Rect column = view.camera.viewport();
  EXPECT_EQ(column, (Rect{{303, 0}, {697, 700}}));

  const glm::vec3 point{0.5f, 2.2f, 1.0f};
  const glm::vec2 inColumn = view.project(point, 394, 700);
  // project() counts from the column's corner but screenPointToRay() takes whole-screen pixels, so
  // x = 0 in the column has to become 303.
  const Ray ray = view.camera.screenPointToRay(inColumn + column.min);
  const glm::vec3 closest =
      ray.origin + ray.direction * glm::dot(point - ray.origin, ray.direction);
  expectNear(closest, point);
  expectNear(view.camera.screenPointToRay(column.center()).direction,
             view.object.transform().forward());

  // A render texture is drawn whole whatever the fit.
  view.camera.targetTexture = std::make_shared<RenderTexture>(300, 100);
  EXPECT_EQ(view.camera.viewport(), (Rect{{0, 0}, {300, 100}}));
}

}  // namespace
}  // namespace habitaro
