#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/app_host.h"
#include "main/app_options.h"
#include "main/launch_options.h"
#include "platform/temporary_directory.h"
#include "shell/fps_regulator.h"

namespace habitaro {
namespace {

TEST(FramePacerOptionTest, TheSceneCarriesThePacerOnlyWhenAskedFor) {
  const struct {
    std::vector<const char*> argv;
    bool paced;
  } cases[] = {
      {{"habitaro", "--headless"}, false},
      {{"habitaro", "--headless", "--frame-pacer"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paced ? "--frame-pacer" : "no option");
    std::string error;
    const auto options = parseAppOptions(static_cast<int>(c.argv.size()), c.argv.data(), &error);
    ASSERT_TRUE(options) << error;
    TemporaryDirectory data;
    AppLaunch launch = launchFromOptions(*options);
    launch.dataDir = data.path();
    AppHost host(launch);
    Scene& scene = host.scene();
    GameObject* object = scene.findByName("FPS_Regulator");
    ASSERT_EQ(object != nullptr, c.paced);
    auto* regulator = object ? object->getComponent<FPS_Regulator>() : nullptr;
    ASSERT_EQ(regulator != nullptr, c.paced);
    const double created = regulator ? regulator->currentFrameTime : 0.0;
    // On the scenario's stepped clock the pacer sleeps and spins that clock: frames still end.
    for (int i = 0; i < 3; ++i)
      scene.runFrame();
    // The shell's frame rate stays, over the pacer's MaxRate too: the refresh rate + 1.
    EXPECT_EQ(scene.screen().vSyncCount, 0);
    EXPECT_EQ(scene.screen().targetFrameRate, 61);
    if (!regulator) continue;
    EXPECT_TRUE(regulator->routineNamed(FPS_Regulator::kPacerRoutine).running());
    // It still paces to its own 60 frames per second.
    EXPECT_NEAR(regulator->currentFrameTime, created + 3 * (1.0 / 60), 1e-9);
    EXPECT_GE(scene.clock().realTime(), regulator->currentFrameTime);
  }
}

}  // namespace
}  // namespace habitaro
