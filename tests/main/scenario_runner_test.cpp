/*
 * Runs short scenario scripts against the real app without a window and checks the exit code and
 * printed report a script's author would get. Most tests go through runScript, which parses the
 * text, runs it with a fresh ScenarioRunner and hands back an Outcome; the launch hook is the way
 * to reach into the app as it starts, to post requests, add objects or vibrate. Tests that need
 * the app after the run build their own runner, because runScript's runner is gone once it
 * returns. Expected messages carry script line numbers counted from 1, so adding a line to a
 * script shifts the numbers in its expectations.
 */
#include "main/scenario_runner.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "main/scenario_commands.h"
#include "main/scenario_script.h"
#include "main/scene_dump.h"
#include "platform/ar/simulated_ar_backend.h"
#include "platform/device/vibration.h"
#include "platform/image/picture_codec.h"
#include "platform/temporary_directory.h"
#include "support/files.h"
#include "support/test_http_server.h"

namespace habitaro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// What one run left behind: one of the runner's codes (kPassed, kFailed or kScriptError) and all
// the text it reported, parse errors included.
struct Outcome {
  int code;
  std::string output;
};

// Options are taken by value, so forcing headless below does not touch the caller's copy. Whatever
// a launch hook captures by reference has to live until this returns, since the hook and the
// callbacks it registers are called during the run.
Outcome runScript(const std::string& text, AppOptions options = {},
                  std::function<void(AppHost&)> launchHook = nullptr) {
  std::vector<ScenarioParseError> errors;
  std::ostringstream out;
  auto script = parseScenario(text, errors);
  if (!script) {
    // Parse errors are printed as "line N: message" and returned with the code a runner gives for
    // a script error, so a test can check a wrong script the same way whether the parser or the
    // runner rejects it.
    for (const auto& error : errors)
      out << "line " << error.line << ": " << error.message << '\n';
    return {ScenarioRunner::kScriptError, out.str()};
  }
  options.headless = true;
  ScenarioRunner runner(options, out);
  // The hook has to be in place before run(), because the script's launch command is what calls
  // it. It is called before the launch frame: a component it adds already sees that frame, as the
  // glide tests show with their empty first entry.
  runner.setLaunchHook(std::move(launchHook));
  const int code = runner.run(*script);
  return {code, out.str()};
}

// Words part at blanks and tabs, and blanks at either end add no empty word. A quoted word may
// hold blanks and JSON escapes, and "" is a word of its own, so a script can type an empty text.
TEST(ScenarioWordsTest, SplitsBlanksAndDecodesJsonStrings) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"tap LoginPageUI/username", {"tap", "LoginPageUI/username"}},
      {"  wait\t0.5  ", {"wait", "0.5"}},
      {R"(expect-text x "Welcome to Habitaro!")", {"expect-text", "x", "Welcome to Habitaro!"}},
      {R"(type a "a\"b")", {"type", "a", "a\"b"}},
      {R"(type a "caf\u00e9 ü")", {"type", "a", "café ü"}},
      {R"(type a "")", {"type", "a", ""}},
  };
  for (const auto& [line, words] : cases) {
    std::string error;
    auto split = splitScenarioWords(line, &error);
    ASSERT_TRUE(split) << line << ": " << error;
    EXPECT_EQ(*split, words) << line;
  }
  // Three ways a quoted word goes wrong: the quote is never closed, \q is no JSON escape, and x
  // follows the closing quote without a blank. Each must also leave an error text, which becomes
  // the message the script's author reads.
  for (const std::string bad : {R"(type a "open)", R"(type a "bad\q")", R"(type a "x"y)"}) {
    std::string error;
    EXPECT_FALSE(splitScenarioWords(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(ScenarioScriptTest, EveryCommandTheCheckerKnowsHasAHandlerAndNoOtherDoes) {
  // A command that passed the checker but had no handler would stop the run; a handler that the
  // checker does not know would never be reached.
  std::vector<std::string> handled;
  for (const auto& [name, handler] : ScenarioRunner::commandHandlers()) {
    EXPECT_NE(handler, nullptr) << name;
    handled.push_back(name);
  }
  // Vectors compare element by element, so the two lists must agree in order as well as in
  // content; a name present in only one of them, or listed twice in one, fails here.
  EXPECT_EQ(handled, scenarioCommandNames());
}

TEST(ScenarioScriptTest, WrongScriptsExitWithTwoBeforeRunning) {
  // The cases mix words that are wrong by themselves, such as "fly", with commands that are wrong
  // only against the running app, such as a tap on an object that is not in the scene. For glide,
  // "1 0 5 5 1 6" has the seconds and a full group 0 5 5, but the second group stops after two of
  // its three numbers.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"launch\nfly away\n", "line 2: unknown command \"fly\""},
      {"launch\nframes many\n", "line 2: expected a whole number"},
      {"launch\nexpect-loading maybe\n", "line 2: expected yes or no"},
      {"launch\nkey down q\n", "line 2: unknown option \"q\""},
      {"platform ios\nlaunch\n", "line 1: unknown option \"ios\""},
      {"launch\nexpect-page\n", "line 2: \"expect-page\" takes 1 argument(s), found 0"},
      {"frames 1\nlaunch\n", "line 1: error: frames needs launch first"},
      {"launch\npref token x\n", "line 2: error: pref must come before launch"},
      {"launch\nlaunch\n", "line 2: error: launch can only be given once"},
      {"launch\ntap NoSuchObject\n", "line 2: error: no object matches \"NoSuchObject\""},
      {"launch\ntap LoginPageUI/Click_Login\n",
       "line 2: error: LoginPageUI/Click_Login is not active in the hierarchy (LoginPageUI is "
       "inactive)"},
      {"launch\nexpect-children UIPagesHolder/#99 0\n", "line 2: error:"},
      {"launch\nexpect-progress high\n", "line 2: expected a number, found \"high\""},
      {"launch\nexpect-progress hidden 0.1\n", "line 2: expect-progress hidden takes no more"},
      {"launch\nexpect-model-downloads some\n", "line 2: expected a whole number"},
      {"launch\nexpect-frame-rate fast\n", "line 2: expected a whole number"},
      {"launch\nexpect-position UIPagesHolder 1 2\n", "takes 4 to 5 argument(s), found 3"},
      {"launch\nexpect-scale UIPagesHolder 1 -0.1\n", "line 2: a tolerance is zero or more"},
      {"launch\nexpect-yaw UIPagesHolder north\n", "line 2: expected a number"},
      {"launch\nexpect-layer UIPagesHolder Nowhere\n", "line 2: error: no layer is named"},
      {"launch\nglide 1 0 5\n", "line 2: \"glide\" takes 4"},
      {"launch\nglide 1 0 5 5 1 6\n", "line 2: glide takes SECONDS then ID X Y"},
      {"launch\nglide 1 0 5 5 0 6 6\n", "line 2: glide names touch 0 twice"},
      {"launch\nglide -1 0 5 5\n", "line 2: glide takes zero or more seconds"},
      {"launch\ntouch 3 down 1 1\ntouch 3 up\nglide 0.5 3 1 1\n",
       "line 4: error: glide: touch 3 is not down"},
  };
  for (const auto& [script, message] : cases) {
    const Outcome outcome = runScript(script);
    // A script that cannot be carried out ends with kScriptError, which keeps it apart from a
    // script that ran but whose checks did not hold, reported as kFailed.
    EXPECT_EQ(outcome.code, ScenarioRunner::kScriptError) << script;
    EXPECT_THAT(outcome.output, HasSubstr(message)) << script;
  }
}

TEST(ScenarioScriptTest, FailedChecksAreReportedWithTheirLineAndTheRunGoesOn) {
  const Outcome outcome = runScript(
      "# comment\n"
      "launch\n"
      "expect-page LoginPageUI\n"
      "expect-page FirstPageUI\n"
      "expect-loading yes\n");
  EXPECT_EQ(outcome.code, ScenarioRunner::kFailed);
  EXPECT_THAT(outcome.output,
              HasSubstr("line 3: expect-page: expected \"LoginPageUI\", found \"FirstPageUI\""));
  EXPECT_THAT(outcome.output, HasSubstr("line 5: expect-loading"));
  EXPECT_THAT(outcome.output, HasSubstr("1 passed, 2 failed"));
}

TEST(ScenarioScriptTest, PreferencesGivenBeforeLaunchAreStored) {
  // In expect-pref the word none stands for a preference that is not set, which is how
  // refreshToken is found here.
  const Outcome outcome = runScript(
      "pref token abc\n"
      "launch\n"
      "expect-pref token abc\n"
      "expect-pref refreshToken none\n");
  EXPECT_EQ(outcome.code, ScenarioRunner::kPassed) << outcome.output;
}

TEST(ScenarioScriptTest, ExpectLogMovesPastTheEntryItMatched) {
  // Two back steps on the shown page log the same warning twice; each check consumes one.
  const Outcome outcome = runScript(
      "launch\n"
      "expect-no-log \"Already on this page\"\n"
      "key down escape\n"
      "frames 2\n"
      "key up escape\n"
      "expect-page FirstPageUI\n"
      "expect-history\n");
  EXPECT_EQ(outcome.code, ScenarioRunner::kPassed) << outcome.output;
}

TEST(ScenarioScriptTest, DumpPrintsTheTreeWithActiveFlagsAndTexts) {
  // Two dumps in one script: the first shows that the tree is followed into inactive objects, as
  // txt is printed beneath the inactive messageObj, and the second that an icon glyph is printed
  // by name.
  const Outcome outcome = runScript("launch\ndump ToastMessageUI\ndump UIButtomMenu/GoHome\n");
  EXPECT_EQ(outcome.code, ScenarioRunner::kPassed) << outcome.output;
  EXPECT_THAT(outcome.output,
              HasSubstr("ToastMessageUI\n  messageObj (inactive)\n    txt text=\"\""));
  EXPECT_THAT(outcome.output, HasSubstr("Icon text=\"[icon:store]\""));
}

TEST(SceneDumpTest, IconsAreWrittenByNameAndOtherTextStaysAsItIs) {
  // The bytes are UTF-8: EE A2 8A carries the bits 1110, 100010 and 001010, which make U+E88A, and
  // F3 B0 80 80 makes U+F0000. The literal "a\xEE\x80\x80" is split from "b" because b is a hex
  // digit and would otherwise be read as part of the last \x escape. Characters outside the
  // private use areas, such as the couch at U+1F6CB, pass through unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xEE\xA2\x8A Home", "[icon:home] Home"},  // U+E88A, a named icon
      {"a\xEE\x80\x80"
       "b",
       "a[icon:U+E000]b"},                     // private use, no name
      {"\xF3\xB0\x80\x80", "[icon:U+F0000]"},  // supplementary private use
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\x8B",
       "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\x8B"},  // é € and a couch
      {"cut \xEE\xA2", "cut \xEE\xA2"},               // a broken sequence is left alone
  };
  for (const auto& [text, readable] : cases)
    EXPECT_EQ(readableText(text), readable) << readable;
}

}  // namespace
}  // namespace habitaro

namespace habitaro {
namespace {

// A request in flight at launch, answered slowly: wait-net runs until it has been answered and
// its callback has run; expect-requests counts what the app posted.
TEST(ScenarioNetworkTest, WaitNetRunsUntilTheAnswerArrivedAndRequestsAreCounted) {
  testing::TestHttpServer server;
  testing::TestHttpResponse slow = testing::TestHttpResponse::text(200, R"({"data":{}})");
  // The answer's 11 bytes go out two at a time, 20 ms apart, so six pieces take about a tenth of a
  // second. That keeps the request in flight while the first expect-requests runs and gives
  // wait-net something to wait for.
  slow.pieceBytes = 2;
  slow.pieceInterval = std::chrono::milliseconds(20);
  server.route("/graphql", slow);
  AppOptions options;
  options.endpoint = server.url("/graphql");
  // A start value that no answer can equal, so a callback that never ran is told apart from one
  // that got an empty text.
  std::string answer = "(none)";
  const Outcome outcome = runScript(
      "launch\nexpect-requests 1\nwait-net 5\nexpect-requests 1\nexpect-requests 2\n", options,
      [&](AppHost& host) {
        host.app().myApi->GetMainArticles([&](const std::string& text) { answer = text; });
      });
  // The callback has already run when runScript returns, because wait-net does not go on before it
  // has.
  EXPECT_EQ(answer, R"({"data":{}})");
  EXPECT_EQ(outcome.code, ScenarioRunner::kFailed);
  EXPECT_THAT(outcome.output, HasSubstr("line 5: expect-requests: expected 2, found 1"));
  EXPECT_THAT(outcome.output, HasSubstr("2 passed, 1 failed"));
}

// A model request started at launch over the loading overlay: its progress shows on the bar
// while it downloads, the bar is hidden once it has failed, and the download is counted.
TEST(ScenarioNetworkTest, ProgressAndModelDownloadsAreChecked) {
  testing::TestHttpServer server;
  server.route("/missing.glb", testing::TestHttpResponse::text(404, ""));
  const Outcome outcome = runScript(
      "launch\n"
      "expect-model-downloads 1\n"
      "expect-progress 0\n"
      "expect-progress hidden\n"
      "wait-net\n"
      "wait 0.2\n"
      "expect-progress hidden\n"
      "expect-progress 0.7 0.1\n"
      "expect-model-downloads 2\n",
      {}, [&](AppHost& host) {
        host.app().uiManager->LoadingOn();
        host.app().myApi->arapi->loadArArticle(server.url("/missing.glb"));
      });
  EXPECT_EQ(outcome.code, ScenarioRunner::kFailed);
  EXPECT_THAT(outcome.output,
              HasSubstr("line 4: expect-progress: expected hidden, found progress 0"));
  EXPECT_THAT(outcome.output,
              HasSubstr("line 8: expect-progress: expected progress 0.7 within 0.1, found hidden"));
  EXPECT_THAT(outcome.output, HasSubstr("line 9: expect-model-downloads: expected 2, found 1"));
  EXPECT_THAT(outcome.output, HasSubstr("3 passed, 3 failed"));
}

TEST(ScenarioNetworkTest, WaitNetFailsWhenTheAnswerDoesNotComeInTime) {
  testing::TestHttpServer server;
  // The server stalls instead of finishing the answer, so the request is still open when the 0.3 s
  // are over. That is a failed check and not a script error.
  server.route("/graphql",
               testing::TestHttpResponse::cut(R"({"data":{}})", 2, testing::TestHttpEnding::Stall));
  AppOptions options;
  options.endpoint = server.url("/graphql");
  const Outcome outcome = runScript("launch\nwait-net 0.3\n", options, [&](AppHost& host) {
    host.app().myApi->GetMyStores([](const std::string&) {});
  });
  EXPECT_EQ(outcome.code, ScenarioRunner::kFailed);
  EXPECT_THAT(outcome.output, HasSubstr("line 2: wait-net: expected no request in flight, found 1 "
                                        "still in flight"));
  // A limit of zero seconds is rejected as a script error. Without a number wait-net has a limit
  // of its own, and with nothing in flight it simply passes.
  EXPECT_EQ(runScript("launch\nwait-net 0\n").code, ScenarioRunner::kScriptError);
  EXPECT_EQ(runScript("launch\nwait-net\nexpect-requests 0\n").code, ScenarioRunner::kPassed);
}

}  // namespace
}  // namespace habitaro

namespace habitaro {
namespace {

TEST(ScenarioScreenshotTest, WritesTheFrameAndOneAfterEveryTapWhenAsked) {
  TemporaryDirectory folder;
  AppOptions options;
  // Neither this folder nor "pages" exists yet, so the run has to create both before it can write
  // a picture.
  options.screenshots = folder.path() / "taps";
  const std::filesystem::path shot = folder.path() / "pages" / "entry.png";
  const Outcome outcome =
      runScript("screen 540 960\nlaunch\nscreenshot " + shot.string() +
                    "\ntap FirstPageUI/Click_Login\ntap LoginPageUI/Click_Back\n",
                options);
  ASSERT_EQ(outcome.code, ScenarioRunner::kPassed) << outcome.output;
  const auto readPicture = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return decodePicture(bytes);
  };
  const std::optional<Texture> entry = readPicture(shot);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->width, 540);
  EXPECT_EQ(entry->height, 960);
  // Not a blank frame: the page background and its widgets differ somewhere.
  EXPECT_TRUE(std::any_of(entry->rgba.begin(), entry->rgba.end(),
                          [&](std::uint8_t v) { return v != entry->rgba[0]; }));
  // The names are a three-digit tap number and the tapped path with its slashes turned into
  // underscores. The explicit screenshot takes no number: the first tap after it is still 001, and
  // its picture is not in this folder.
  EXPECT_THAT(testing::namesIn(*options.screenshots),
              ElementsAre("001-FirstPageUI_Click_Login.png", "002-LoginPageUI_Click_Back.png"));
  EXPECT_TRUE(readPicture(*options.screenshots / "002-LoginPageUI_Click_Back.png").has_value());

  // Not even root can create a directory under /proc, so the write fails whoever runs the test. A
  // picture that cannot be written ends the run as a script error.
  const Outcome unwritable = runScript("launch\nscreenshot /proc/no/such/dir/x.png\n");
  EXPECT_EQ(unwritable.code, ScenarioRunner::kScriptError);
  EXPECT_THAT(unwritable.output, HasSubstr("line 2: error: cannot write"));
}

}  // namespace
}  // namespace habitaro

namespace habitaro {
namespace {

// A small tree with known poses: the base turned a quarter toward +x and scaled twice, the probe
// beside it turned another eighth, its leaf on another layer; and two objects whose heading is
// found the hard way (across 0/360, looking straight down).
void buildPoseFixture(AppHost& host) {
  Scene& scene = host.scene();
  const auto yaw = [](float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
  };
  GameObject& base = scene.createObject("Base");
  base.transform().setPosition(glm::vec3(1, 0, 0));
  base.transform().setRotation(yaw(90));
  base.transform().setLocalScale(glm::vec3(2));
  // In the world the probe's (0, 0, 1) is first doubled by the base to (0, 0, 2), then turned 90
  // degrees about y to (2, 0, 0), and moved by the base's position to (3, 0, 0). Its scale becomes
  // 2 * 1.5 = 3 and its heading 90 + 45 = 135 degrees, the numbers the checks expect.
  GameObject& probe = scene.createObject("Probe", &base);
  probe.transform().setLocalPosition(glm::vec3(0, 0, 1));
  probe.transform().setLocalRotation(yaw(45));
  probe.transform().setLocalScale(glm::vec3(1.5f));
  probe.setLayer(scene.layers().layerOf("VRScene"));
  // Given a layer different from its parent's, so a check on the probe finds it: expect-layer
  // looks at the whole subtree, not just the named object.
  scene.createObject("Leaf", &probe).setLayer(scene.layers().layerOf("ArArticlesLayer"));
  // At 359.5 degrees a check for 0.3 must measure the short way round, 0.8 degrees, and pass
  // within the default tolerance of 1.
  scene.createObject("Seam").transform().setRotation(yaw(359.5f));
  // Pitched by 90 degrees the forward axis points along -y and has no horizontal part to take a
  // heading from. The up axis then lies in the floor plane and points along the 30 degrees the
  // check expects.
  scene.createObject("Down").transform().setRotation(
      yaw(30) * glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
}

TEST(ScenarioWorldTest, PoseLayerAndFrameRateChecksReportWhatTheyFound) {
  // Each line with the failure it reports, none when it holds.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"expect-position Base/Probe 3 0 0", ""},
      {"expect-position Base/Probe 3 0 0.02", "expected (3, 0, 0.02) within 0.01, found (3"},
      {"expect-position Base/Probe 3 0 0.02 0.05", ""},
      {"expect-scale Base/Probe 3", ""},
      {"expect-scale Base/Probe 2", "expected 2 within 0.01, found 3"},
      {"expect-scale Base 2.5 0.5", ""},
      {"expect-yaw Base/Probe 135", ""},
      {"expect-yaw Base/Probe 137", "expected 137 degrees within 1, found 13"},
      {"expect-yaw Base/Probe 136.5 2", ""},
      {"expect-yaw Seam 0.3", ""},
      {"expect-yaw Seam 359", ""},
      {"expect-yaw Seam 180", "found 359.5 degrees"},
      {"expect-yaw Down 30", ""},
      {"expect-layer Base/Probe VRScene",
       "expected every object on \"VRScene\", found Leaf on "
       "\"ArArticlesLayer\""},
      {"expect-layer Base/Probe/Leaf ArArticlesLayer", ""},
      {"expect-layer Base UI", "found Base on \"Default\""},
  };
  // Without a tolerance, positions and scales may be off by 0.01 and headings by 1 degree. A
  // difference equal to the tolerance still holds: the base's scale of 2 passes against 2.5 within
  // 0.5. The fragment "found 13" stops early so that a heading printed as 134.999 matches as well
  // as 135.
  std::string script = "launch\n";
  for (const auto& [line, failure] : cases)
    script += line + "\n";
  const Outcome outcome = runScript(script, {}, buildPoseFixture);
  EXPECT_EQ(outcome.code, ScenarioRunner::kFailed);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string prefix = "line " + std::to_string(i + 2) + ": ";
    const auto& [line, failure] = cases[i];
    if (failure.empty()) {
      EXPECT_THAT(outcome.output, Not(HasSubstr(prefix))) << line;
    } else {
      EXPECT_THAT(outcome.output, HasSubstr(prefix + line.substr(0, line.find(' ')) + ": expected"))
          << line;
      EXPECT_THAT(outcome.output, HasSubstr(failure)) << line;
    }
  }
}

TEST(ScenarioWorldTest, FrameRateIsTheEngineTarget) {
  std::ostringstream out;
  std::vector<ScenarioParseError> errors;
  AppOptions options;
  options.headless = true;
  ScenarioRunner runner(options, out);
  // The first run asks for a rate the app does not use, just to make the check report what it
  // found. The real target is then read from the host, which the runner keeps after run(), and a
  // second run must accept it.
  ASSERT_EQ(runner.run(*parseScenario("launch\nexpect-frame-rate 12345\n", errors)),
            ScenarioRunner::kFailed);
  const int target = runner.host()->scene().screen().targetFrameRate;
  EXPECT_THAT(out.str(), HasSubstr("line 2: expect-frame-rate: expected 12345, found " +
                                   std::to_string(target)));
  EXPECT_EQ(runScript("launch\nexpect-frame-rate " + std::to_string(target) + "\n").code,
            ScenarioRunner::kPassed);
}

// Records where the touches are in every frame, by id, into a list that outlives the app.
class TouchRecorder : public Component {
 public:
  // Set by the hook right after the component is added. The first update() writes through it, so
  // it has to point at a list before the launch frame.
  std::vector<std::map<int, glm::vec2>>* frames = nullptr;
  void update() override {
    // One map is stored for every frame, empty when no finger is down, so an index in the list is
    // a frame number. Keying by finger id makes the order in which the input lists its touches
    // irrelevant.
    std::map<int, glm::vec2> seen;
    for (const Touch& touch : scene().input().touches())
      seen[touch.fingerId] = touch.position;
    frames->push_back(seen);
  }
};

TEST(ScenarioGlideTest, TouchesMoveTogetherInEvenStepsOneAFrame) {
  using Frame = std::map<int, glm::vec2>;
  std::vector<Frame> frames;
  // With dt 0.25 a glide of 1 second spans four frames. Touch 0 has 400 to go in x and moves 100 a
  // frame; touch 1 goes from (500, 500) to (100, 900) and moves by (-100, 100) a frame. The touch
  // commands run no frame themselves, so both presses first show in the frame of "frames 1".
  const Outcome outcome = runScript(
      "launch\n"
      "touch 0 down 100 100\n"
      "touch 1 down 500 500\n"
      "frames 1\n"
      "dt 0.25\n"
      "glide 1 0 500 100 1 100 900\n"
      "frames 1\n"
      "glide 0 0 600 200\n",
      {}, [&](AppHost& host) {
        host.scene().createObject("Recorder").addComponent<TouchRecorder>().frames = &frames;
      });
  ASSERT_EQ(outcome.code, ScenarioRunner::kPassed) << outcome.output;
  // The launch frame saw no touch; then both down, four steps of a quarter each, the touches
  // held where the glide left them, and a glide of no time is one step.
  EXPECT_THAT(
      frames,
      ElementsAre(Frame{}, Frame{{0, {100, 100}}, {1, {500, 500}}},
                  Frame{{0, {200, 100}}, {1, {400, 600}}}, Frame{{0, {300, 100}}, {1, {300, 700}}},
                  Frame{{0, {400, 100}}, {1, {200, 800}}}, Frame{{0, {500, 100}}, {1, {100, 900}}},
                  Frame{{0, {500, 100}}, {1, {100, 900}}},
                  Frame{{0, {600, 200}}, {1, {100, 900}}}));
}

// Here no frame runs between the press and the glide. Four equal steps of 75 would make the finger
// first appear at 175, where it never went down. So the first of the four frames shows the press
// at 100, and the 300 to go are shared among the remaining three.
TEST(ScenarioGlideTest, AGlideRightAfterThePressShowsThePressFirstAndLosesNoTravel) {
  using Frame = std::map<int, glm::vec2>;
  std::vector<Frame> frames;
  const Outcome outcome = runScript(
      "launch\n"
      "dt 0.25\n"
      "touch 0 down 100 100\n"
      "glide 1 0 400 100\n",
      {}, [&](AppHost& host) {
        host.scene().createObject("Recorder").addComponent<TouchRecorder>().frames = &frames;
      });
  ASSERT_EQ(outcome.code, ScenarioRunner::kPassed) << outcome.output;
  // Four frames of the glide's second: the press where the finger went down, then three even
  // steps to the end.
  EXPECT_THAT(frames, ElementsAre(Frame{}, Frame{{0, {100, 100}}}, Frame{{0, {200, 100}}},
                                  Frame{{0, {300, 100}}}, Frame{{0, {400, 100}}}));
}

// A room file beside a script in a folder of its own.
struct RoomBesideScript {
  // Owns the folder and removes it with the struct, so the struct has to outlive each run that
  // uses its options.
  TemporaryDirectory folder;
  AppOptions options;
  explicit RoomBesideScript(const std::string& room) {
    // The stream is a temporary that closes at the end of this statement, so the room is
    // completely written before a run reads it.
    std::ofstream(folder.path() / "room.json") << room;
    // The script file itself is never written; its path only tells the runner which folder a
    // relative name such as room.json is looked up in.
    options.script = folder.path() / "room.scn";
  }
};

TEST(ScenarioArTest, TheRoomBesideTheScriptIsWhatTheSessionSees) {
  RoomBesideScript files(R"({"camera": {"position": [0, 1.6, 0], "yaw": 10, "pitch": -30},
      "planes": [{"name": "rug", "y": 0, "outline": [[-1, 1], [1, 1], [1, 3], [-1, 3]]}]})");
  std::vector<ScenarioParseError> errors;
  const auto script =
      parseScenario("ar-room room.json\nlaunch\nar-camera 0.5 1.2 -0.3 90 -20\n", errors);
  ASSERT_TRUE(script);
  std::ostringstream out;
  files.options.headless = true;
  ScenarioRunner runner(files.options, out);
  float yawAtLaunch = 0.0f;
  runner.setLaunchHook([&](AppHost& host) {
    // Read during launch, before the script's ar-camera command turns the camera to 90, so it
    // shows the yaw that came from the room file. The cast to a reference throws if the scene has
    // some other backend.
    yawAtLaunch = dynamic_cast<SimulatedArBackend&>(host.scene().ar()).cameraYaw();
  });
  ASSERT_EQ(runner.run(*script), ScenarioRunner::kPassed) << out.str();
  const auto& ar = dynamic_cast<const SimulatedArBackend&>(runner.host()->scene().ar());
  ASSERT_EQ(ar.planes().size(), 1u);
  EXPECT_EQ(ar.planes()[0].name, "rug");
  EXPECT_FLOAT_EQ(yawAtLaunch, 10.0f);
  EXPECT_EQ(ar.cameraPosition(), glm::vec3(0.5f, 1.2f, -0.3f));
  EXPECT_FLOAT_EQ(ar.cameraYaw(), 90.0f);
  EXPECT_FLOAT_EQ(ar.cameraPitch(), -20.0f);
}

TEST(ScenarioArTest, ABadRoomFileIsAScriptError) {
  // The plane has an outline but no y. The message names the place inside the JSON, planes[0].y,
  // and the script line that asked for the room, which is the ar-room line and not launch.
  RoomBesideScript files(R"({"planes": [{"name": "rug", "outline": [[0, 0], [1, 0], [1, 1]]}]})");
  const Outcome bad = runScript("ar-room room.json\nlaunch\n", files.options);
  EXPECT_EQ(bad.code, ScenarioRunner::kScriptError);
  EXPECT_THAT(bad.output, HasSubstr("line 1: error: room file "));
  EXPECT_THAT(bad.output, HasSubstr("room.json: planes[0].y: missing"));
  const Outcome missing = runScript("ar-room nowhere.json\nlaunch\n", files.options);
  EXPECT_EQ(missing.code, ScenarioRunner::kScriptError);
  EXPECT_THAT(missing.output, HasSubstr("line 1: error: room file nowhere.json"));
  const Outcome late = runScript("launch\nar-room room.json\n", files.options);
  EXPECT_THAT(late.output, HasSubstr("line 2: error: ar-room must come before launch"));
}

TEST(ScenarioArTest, ExpectPlanesReadsTheManagerAndEveryVisual) {
  RoomBesideScript files(
      R"({"planes": [{"name": "rug", "y": 0, "outline": [[-1, 1], [1, 1], [1, 3], [-1, 3]]}]})");
  // The visuals are made at launch (the session itself runs only in the camera view); the hook
  // then leaves them hidden but one.
  const auto hideAllButOne = [](AppHost& host) {
    ArPlaneManager& manager = *host.app().arPlaneManager;
    manager.update();
    manager.SetTrackablesActive(false);
    // ASSERT leaves only the hook, not the test, but it still keeps the index below from reaching
    // into an empty list.
    ASSERT_EQ(manager.visualObjects().size(), 1u);
    manager.visualObjects()[0]->setActive(true);
  };
  // The manager says hidden while one visual is switched on, so neither word holds: hidden fails
  // on the visual that is shown, and shown fails on the manager's own state. The check passes only
  // when both agree.
  const Outcome outcome =
      runScript("ar-room room.json\nlaunch\nexpect-planes hidden\nexpect-planes shown\n",
                files.options, hideAllButOne);
  EXPECT_EQ(outcome.code, ScenarioRunner::kFailed);
  EXPECT_THAT(outcome.output,
              HasSubstr("line 3: expect-planes: expected hidden, found hidden, but Plane rug is "
                        "shown"));
  EXPECT_THAT(outcome.output, HasSubstr("line 4: expect-planes: expected shown, found hidden"));

  // After a plain update() the manager and its new visual are both shown, without anyone switching
  // them on.
  const Outcome agreed =
      runScript("ar-room room.json\nlaunch\nexpect-planes shown\n", files.options,
                [](AppHost& host) { host.app().arPlaneManager->update(); });
  EXPECT_EQ(agreed.code, ScenarioRunner::kPassed) << agreed.output;
  const Outcome wrongWord = runScript("launch\nexpect-planes visible\n");
  EXPECT_THAT(wrongWord.output, HasSubstr("line 2: unknown option \"visible\""));
}

}  // namespace
}  // namespace habitaro

namespace habitaro {
namespace {

TEST(ScenarioDeviceTest, VibrationsAreCountedOnlyOnADeviceThatCanVibrate) {
  // The app asks for a standard buzz, a timed one and one of no length.
  auto buzz = [](AppHost& host) {
    host.scene().vibration().vibrate();
    host.scene().vibration().vibrate(50);
    host.scene().vibration().vibrate(0);
  };
  // Three calls count as two, since a vibration of length 0 is no buzz. This script has no
  // vibration line, so a device counts as able to vibrate unless the script says otherwise.
  const Outcome held = runScript("launch\nexpect-vibrations 2\n", {}, buzz);
  EXPECT_EQ(held.code, ScenarioRunner::kPassed) << held.output;
  const Outcome wrong = runScript("vibration yes\nlaunch\nexpect-vibrations 3\n", {}, buzz);
  EXPECT_EQ(wrong.code, ScenarioRunner::kFailed);
  EXPECT_THAT(wrong.output, HasSubstr("line 3: expect-vibrations: expected 3, found 2"));
  const Outcome none = runScript("vibration no\nlaunch\nexpect-vibrations 0\n", {}, buzz);
  EXPECT_EQ(none.code, ScenarioRunner::kPassed) << none.output;

  // What the device can do has to be settled before the app starts, so the command is refused
  // after launch.
  const Outcome late = runScript("launch\nvibration no\n");
  EXPECT_EQ(late.code, ScenarioRunner::kScriptError);
  const Outcome unclear = runScript("vibration maybe\nlaunch\n");
  EXPECT_EQ(unclear.code, ScenarioRunner::kScriptError);
  EXPECT_THAT(unclear.output, HasSubstr("expected yes or no"));
}

TEST(ScenarioDeviceTest, AWindowRunWritesEachVibrationToTheLogInsteadOfBuzzing) {
  Log log;
  auto sink = std::make_shared<MemoryLogSink>();
  log.addSink(sink);
  RecordedVibration motor(true, &log);
  motor.vibrate();
  motor.vibrate(120);
  // A motor that cannot vibrate logs nothing, which is why only two entries are expected from
  // three calls.
  RecordedVibration(false, &log).vibrate();
  ASSERT_EQ(sink->entries().size(), 2u);
  EXPECT_EQ(sink->entries()[0].level, LogLevel::Info);
  EXPECT_EQ(sink->entries()[0].text, "Vibration: the standard buzz");
  EXPECT_EQ(sink->entries()[1].text, "Vibration: 120 ms");
}

}  // namespace
}  // namespace habitaro
