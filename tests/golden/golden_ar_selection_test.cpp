// Golden image of the camera view at 360x640 with a placed, selected armchair (the shipped
// furniture's) in the built-in room: the model on the floor where the finger touched, the size
// chip beside it and the tool row with the selection's buttons, with the selection's green hint.
// Everything that moves (the bobbing, the toast's fade) is taken a fixed number of 1/60 s frames
// after the tap. scripts/update-goldens rewrites it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "ar/object_select_and_move.h"
#include "content/my_ar_api.h"
#include "content/my_glb_api.h"
#include "golden/golden_ar_fixture.h"
#include "golden/golden_image.h"
#include "platform/gltf/gltf_import.h"
#include "platform/render/headless_renderer.h"
#include "support/offscreen_renderer.h"
#include "support/shared_models.h"

namespace habitaro {
namespace {

class GoldenArSelectionTest : public golden::ArFixture {
 protected:
  // The shipped armchair built as the GLB loader builds a template: inactive, with its collider.
  GameObject* armchairTemplate() {
    const std::filesystem::path file =
        std::filesystem::path(HABITARO_FURNITURE_BUNDLE).parent_path() / "furniture" /
        "armchair.glb";
    std::vector<std::uint8_t> glb = testing::readFileBytes(file);
    if (glb.empty()) {
      ADD_FAILURE() << "no furniture model at " << file;
      return nullptr;
    }
    auto import = std::make_shared<GltfImport>(scene());
    if (!runRoutine(import->load(std::move(glb))) || import->state() != GltfImport::State::Loaded) {
      ADD_FAILURE() << "the armchair did not load: " << import->error();
      return nullptr;
    }
    GameObject& holder = scene().createObject("armchair");
    holder.setActive(false);
    if (!runRoutine(import->instantiateMainScene(holder))) return nullptr;
    import->dispose();
    MyGlbApi::AddBoxCollider(holder);
    return &holder;
  }

 private:
  bool runRoutine(Routine routine) {
    RoutineHandle handle = ui().RunRoutine(std::move(routine));
    return runUntil([&] { return !handle.running(); });
  }
};

TEST_F(GoldenArSelectionTest, APlacedArmchairSelectedWithItsSizeAndTools) {
  std::unique_ptr<HeadlessRenderer> renderer = test_support::makeOffscreenRenderer();
  ASSERT_TRUE(renderer);
  launchInTheRoom();
  GameObject* armchair = armchairTemplate();
  ASSERT_NE(armchair, nullptr);
  ASSERT_TRUE(host_->app().myArApi->PrepareNewObjectToThrowItToArScene(armchair));
  frames(330);  // the planes are found and the scanning hint has gone

  // A tap on the floor a little right of the middle, below the coffee table.
  scene().input().touchDown(0, glm::vec2(235.0f, 400.0f));
  frames(1);
  scene().input().touchUp(0);
  frames(45);
  ASSERT_TRUE(host_->app().selection->selectedObj);
  ASSERT_TRUE(object("SelectionToolsPageUI/ModelDimensions").activeInHierarchy());

  std::optional<Texture> pixels = test_support::renderSettledFrame(*renderer, scene());
  ASSERT_TRUE(pixels);
  EXPECT_TRUE(golden::GoldenStore::fromEnvironment().check("ar-selected", *pixels));
}

}  // namespace
}  // namespace habitaro
