#include "ar/when_object_is_selected.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "platform/scene.h"

namespace habitaro {
namespace {

constexpr double kFrame = 0.01;
constexpr float kRest = 0.5f;

// A placed model resting at height 0.5 with its bobbing disabled, as templates carry it.
struct BobbingModel {
  explicit BobbingModel(float scale = 1.0f) : scene(std::make_unique<SteppedClock>(kFrame)) {
    model = &scene.createObject("sofa");
    model->transform().setPosition(glm::vec3(1.0f, kRest, 2.0f));
    model->transform().setLocalScale(glm::vec3(scale));
    bobbing = &model->addComponent<WhenObjectIsSelected>();
    bobbing->setEnabled(false);
    scene.runFrame();
  }

  float height() const { return model->transform().position().y; }

  // Runs `count` frames; the highest height seen after each.
  float highestOver(int count) {
    float highest = -1e9f;
    for (int i = 0; i < count; ++i) {
      scene.runFrame();
      highest = std::max(highest, height());
    }
    return highest;
  }

  Scene scene;
  GameObject* model = nullptr;
  WhenObjectIsSelected* bobbing = nullptr;
};

TEST(SelectionBobbing, ATriangleWaveWhoseHeightAndSpeedFollowTheScaleSinceTheFirstSelection) {
  struct Case {
    float scaleAtFirstSelection;
    float scaleNow;
    float peak;  // above the rest height
  };
  for (const Case c : {Case{1.0f, 1.0f, 0.1f}, Case{1.0f, 2.0f, 0.2f}, Case{2.0f, 1.0f, 0.05f},
                       Case{0.5f, 0.5f, 0.1f}}) {
    SCOPED_TRACE(::testing::Message()
                 << "scale " << c.scaleAtFirstSelection << " then " << c.scaleNow);
    BobbingModel sofa(c.scaleAtFirstSelection);
    sofa.bobbing->setEnabled(true);
    sofa.model->transform().setLocalScale(glm::vec3(c.scaleNow));

    // Up for 0.4 s and down for 0.4 s: one cycle takes 0.8 s at any scale. The wave moves in
    // steps of a frame's travel, so it may turn a step late.
    const float step = 0.25f * (c.scaleNow / c.scaleAtFirstSelection) * static_cast<float>(kFrame);
    EXPECT_NEAR(sofa.highestOver(40) - kRest, c.peak, 2.0f * step);
    sofa.highestOver(40);
    EXPECT_NEAR(sofa.height(), kRest, 2.0f * step);
    EXPECT_FLOAT_EQ(sofa.bobbing->ScalingScale, c.scaleNow / c.scaleAtFirstSelection);
    // Only the height moves.
    EXPECT_FLOAT_EQ(sofa.model->transform().position().x, 1.0f);
    EXPECT_FLOAT_EQ(sofa.model->transform().position().z, 2.0f);
  }
}

TEST(SelectionBobbing, DeselectRestsExactlyAndTheNextSelectionGoesOnFromTheSameOffset) {
  BobbingModel sofa;
  sofa.bobbing->setEnabled(true);
  sofa.highestOver(3);
  const float offset = sofa.bobbing->currentPosition;
  ASSERT_GT(offset, 0.0f);

  sofa.bobbing->deselect();
  EXPECT_FALSE(sofa.bobbing->enabled());
  EXPECT_EQ(sofa.height(), kRest);
  sofa.scene.runFrame();
  EXPECT_EQ(sofa.height(), kRest);

  // Moved onto a table top while not selected: that is the new rest height.
  sofa.model->transform().setPosition(glm::vec3(0.0f, 0.74f, 0.0f));
  sofa.bobbing->setEnabled(true);
  sofa.scene.runFrame();
  EXPECT_FLOAT_EQ(sofa.bobbing->InitialPosition, 0.74f);
  EXPECT_NEAR(sofa.height(), 0.74f + offset + 0.25f * kFrame, 1e-5f);
}

TEST(SelectionBobbing, AHeightChangeDoesNotStickWhileBobbingButASidewaysMoveDoes) {
  BobbingModel sofa;
  sofa.bobbing->setEnabled(true);
  sofa.scene.runFrame();
  sofa.model->transform().setPosition(glm::vec3(3.0f, 2.0f, -1.0f));
  // At most a frame's step past the top of the wave.
  EXPECT_LE(sofa.highestOver(200), kRest + 0.1f + 0.25f * static_cast<float>(kFrame) + 1e-4f);
  EXPECT_FLOAT_EQ(sofa.model->transform().position().x, 3.0f);
  EXPECT_FLOAT_EQ(sofa.model->transform().position().z, -1.0f);
}

TEST(SelectionBobbing, TheReferenceScaleIsTakenAtTheFirstSelectionOnly) {
  BobbingModel sofa;
  sofa.bobbing->setEnabled(true);
  sofa.scene.runFrame();
  sofa.bobbing->deselect();
  sofa.model->transform().setLocalScale(glm::vec3(3.0f));
  sofa.bobbing->setEnabled(true);
  sofa.scene.runFrame();
  EXPECT_FLOAT_EQ(sofa.bobbing->InitialScale, 1.0f);
  EXPECT_FLOAT_EQ(sofa.bobbing->ScalingScale, 3.0f);
}

}  // namespace
}  // namespace habitaro
