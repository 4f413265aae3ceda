#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/catalogue/gps_script.h"
#include "platform/device/stand_in_devices.h"
#include "platform/scene.h"
#include "support/app_fixture.h"

namespace habitaro {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Mode = ConfiguredLocationService::Mode;

// A GPSScript alone in a scene of 1/4 s frames, with the location service the test sets up; the
// run started at creation is what is watched.
struct GpsScene {
  // The order matters: the sink and the service go in before the component is added, or the run's
  // first log lines would be missed and the run would not meet the service under test. The raw
  // pointers are taken before each move, while the unique_ptr still holds the object.
  explicit GpsScene(ConfiguredLocationService::Setup setup) {
    auto stepped = std::make_unique<SteppedClock>(0.25);
    clock = stepped.get();
    scene = std::make_unique<Scene>(std::move(stepped));
    scene->log().addSink(log);
    // The service reads the scene's own time, so its delays pass with the frames that the test
    // runs and not with real time.
    auto service = std::make_unique<ConfiguredLocationService>(
        setup, [s = scene.get()] { return s->time().time; });
    location = service.get();
    scene->setLocation(std::move(service));
    gps = &scene->createObject("GPS").addComponent<GPSScript>();
  }
  // Runs one frame for each quarter second begun: 2.0 gives 8 frames, 25.0 gives 100. A quarter is
  // exact in binary, so the sum does not drift and add a frame.
  void runSeconds(double seconds) {
    for (double t = 0; t < seconds; t += 0.25)
      scene->runFrame();
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> texts;
    for (const auto& entry : log->entries())
      texts.push_back(entry.text);
    return texts;
  }

  SteppedClock* clock;
  std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
  // Owns the clock, the service and the component that the raw pointers here refer to.
  std::unique_ptr<Scene> scene;
  ConfiguredLocationService* location = nullptr;
  GPSScript* gps = nullptr;
};

// The countdown lines with both ends included: waits(20, 18) gives the lines for 20, 19 and 18. A
// start below the end gives an empty list.
std::vector<std::string> waits(int from, int to) {
  std::vector<std::string> lines;
  for (int n = from; n >= to; --n)
    lines.push_back("waiting for:" + std::to_string(n));
  return lines;
}

TEST(GPSScriptTest, ARunEndsInAFixATimeOutAFailureOrNotAtAll) {
  const struct {
    const char* name;
    ConfiguredLocationService::Setup setup;
    std::vector<std::string> expectedLines;  // the run's log, the "Location: " line shortened
    bool ready;
  } cases[] = {
      {"fix at once",
       {Mode::Fix, 33.5f, -7.5f, 0.0},
       {"Starting gps", "Location: ", "Stoping GPS"},
       true},
      {"fix after 3 s",
       {Mode::Fix, 33.5f, -7.5f, 3.0},
       [] {
         auto lines = waits(20, 18);
         lines.insert(lines.begin(), "Starting gps");
         lines.insert(lines.end(), {"Location: ", "Stoping GPS"});
         return lines;
       }(),
       true},
      // The fix comes during the 20th wait: too late all the same.
      {"fix after 20 s",
       {Mode::Fix, 33.5f, -7.5f, 20.0},
       [] {
         // All twenty waits are logged, down to 1, and the run then ends without reading the
         // position.
         auto lines = waits(20, 1);
         lines.insert(lines.begin(), "Starting gps");
         lines.push_back("Timed out");
         return lines;
       }(),
       false},
      {"failing",
       {Mode::Failing, 0.0f, 0.0f, 0.0},
       {"Starting gps", "Unable to determine device location"},
       false},
      {"failing after 2 s",
       {Mode::Failing, 0.0f, 0.0f, 2.0},
       {"Starting gps", "waiting for:20", "waiting for:19", "Unable to determine device location"},
       false},
      {"switched off",
       {Mode::SwitchedOff, 0.0f, 0.0f, 0.0},
       {"location service is not enabled by user."},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GpsScene world(c.setup);
    // Longer than the 20 s of waiting, so a run that times out has ended too and a late extra line
    // would show.
    world.runSeconds(25.0);
    std::vector<std::string> lines = world.lines();
    for (std::string& line : lines) {
      // rfind from position 0 matches a prefix alone. The rest of the line is cut because it holds
      // the reading's values, which the expected lists leave out.
      if (line.rfind("Location: ", 0) == 0) line = "Location: ";
    }
    EXPECT_THAT(lines, ElementsAreArray(c.expectedLines));
    EXPECT_EQ(world.gps->gpsDataReady, c.ready);
    // 33.5 and -7.5 are exact as floats, so plain equality holds. A run without a fix leaves both
    // coordinates at 0.
    EXPECT_EQ(world.gps->UserLat, c.ready ? 33.5f : 0.0f);
    EXPECT_EQ(world.gps->UserLong, c.ready ? -7.5f : 0.0f);
    // A service the user has switched off is not started at all; the other modes are started once,
    // with no retry after a failure.
    EXPECT_EQ(world.location->starts(), c.setup.mode == Mode::SwitchedOff ? 0 : 1);
  }
}

TEST(GPSScriptTest, TheFixIsReadInTheSameFrameAsTheStartWhenTheServiceRunsAtOnce) {
  GpsScene world({Mode::Fix, 1.5f, 2.25f, 0.0});
  // No frame has run yet: the run started at creation is already done.
  EXPECT_TRUE(world.gps->gpsDataReady);
  // The expected text stops at the blank after 10, so whatever follows on that line is left
  // unchecked.
  EXPECT_THAT(world.lines(), Contains(HasSubstr("Location: 1.5 2.25 0 10 ")));
  EXPECT_EQ(world.location->status(), LocationStatus::Stopped);
}

// A service that reports "stopped" right after its start: counts as a fix of whatever it holds.
class StoppedLocation final : public LocationService {
 public:
  bool isEnabledByUser() const override { return true; }
  void start(float accuracy, float distance) override { startedWith = {accuracy, distance}; }
  LocationStatus status() const override { return LocationStatus::Stopped; }
  // Five different values, so a test would notice latitude and longitude being swapped or taken
  // from another field.
  LocationData lastData() const override { return {4.0f, 5.0f, 6.0f, 7.0f, 8.0}; }
  void stop() override { ++stops; }
  std::optional<std::pair<float, float>> startedWith;
  int stops = 0;
};

TEST(GPSScriptTest, AStoppedStatusAfterTheStartCountsAsSuccess) {
  Scene scene;
  auto service = std::make_unique<StoppedLocation>();
  // Taken before the move; the object stays at the same address once the scene owns it.
  StoppedLocation& location = *service;
  scene.setLocation(std::move(service));
  auto& gps = scene.createObject("GPS").addComponent<GPSScript>();
  EXPECT_TRUE(gps.gpsDataReady);
  EXPECT_EQ(gps.UserLat, 4.0f);
  EXPECT_EQ(gps.UserLong, 5.0f);
  // An empty optional is unequal to any pair, so this also proves that start was called.
  EXPECT_EQ(location.startedWith, std::make_pair(10.0f, 10.0f));
  EXPECT_EQ(location.stops, 1);
}

TEST(GPSScriptTest, UpdateGpsLocationReportsItsOutcomeAndAFailedRunKeepsTheEarlierFix) {
  GpsScene world({Mode::Fix, 33.5f, -7.5f, 0.0});
  std::vector<bool> outcomes;
  // With no delay the run ends inside the call, so the callback has already been called when the
  // next line reads the outcomes.
  world.gps->UpdateGpsLocation([&](bool read) { outcomes.push_back(read); });
  EXPECT_EQ(outcomes, std::vector<bool>{true});

  // Swaps in a service that fails after 1 s. From here world.location no longer stands for the
  // service in use, so the test leaves it alone.
  world.scene->setLocation(std::make_unique<ConfiguredLocationService>(
      ConfiguredLocationService::Setup{Mode::Failing, 0.0f, 0.0f, 1.0},
      [s = world.scene.get()] { return s->time().time; }));
  world.gps->UpdateGpsLocation([&](bool read) { outcomes.push_back(read); });
  EXPECT_EQ(outcomes.size(), 1u);  // still waiting
  world.runSeconds(2.0);
  EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
  // The failed run reports false to its callback but clears neither the flag nor the coordinates
  // of the run before it.
  EXPECT_TRUE(world.gps->gpsDataReady);
  EXPECT_EQ(world.gps->UserLat, 33.5f);
}

// The permission answers, through the whole app: toasts come through the shell.
class GpsPermissionTest : public testing::AppFixture {
 protected:
  // An empty answer stands for a permission that is already held. It must be set before the
  // launch, since the request is made when the component is created.
  void launchAnswering(std::optional<PermissionAnswer> answer) {
    AppLaunch settings = launchSettings();
    settings.devices.locationPermissionAnswer = answer;
    launch(settings);
  }
  GPSScript& gps() { return *scene().findComponentWithTag<GPSScript>(GPSScript::kTag); }
  std::string shown(const Ref<GameObject>& toastObject) { return toastText(*toastObject); }
  int requests() {
    // The cast to a reference throws std::bad_cast if the app runs with another permission
    // service, so a wrong setup cannot pass as zero requests.
    return dynamic_cast<ConfiguredPermissionService&>(scene().permissions()).requests();
  }
};

TEST_F(GpsPermissionTest, AHeldPermissionIsNotAskedForAndShowsNothing) {
  launchAnswering(std::nullopt);
  frames(2);
  EXPECT_TRUE(gps().PermissionGranted);
  EXPECT_EQ(requests(), 0);
  EXPECT_EQ(shown(ui().ToastMessageUI), "");
  EXPECT_EQ(shown(ui().GreenToastMessageUI), "");
  EXPECT_TRUE(gps().getGpsPermission());
}

TEST_F(GpsPermissionTest, EachAnswerSetsTheFlagAndShowsItsToast) {
  const struct {
    PermissionAnswer answer;
    bool granted;
    const char* green;
    const char* toast;
  } cases[] = {
      {PermissionAnswer::Granted, true, "Location services are availble.", ""},
      {PermissionAnswer::Denied, false, "", "Location services are not availble."},
      {PermissionAnswer::DeniedAndDontAskAgain, false, "", "Location services are not availble."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    launchAnswering(c.answer);  // the answer to the request made at creation: in the first frame
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(gps().PermissionGranted, c.granted);
    EXPECT_EQ(shown(ui().GreenToastMessageUI), c.green);
    EXPECT_EQ(shown(ui().ToastMessageUI), c.toast);
    // While a request is open the current flag is the answer.
    gps().PermissionGranted = false;
    EXPECT_EQ(gps().getGpsPermission(), c.granted);
  }
}

}  // namespace
}  // namespace habitaro
