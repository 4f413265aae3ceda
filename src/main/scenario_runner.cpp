#include "main/scenario_runner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "main/launch_options.h"
#include "main/object_path.h"
#include "main/scenario_commands.h"
#include "main/scenario_world.h"
#include "main/scene_dump.h"
#include "main/scene_input.h"
#include "platform/ar/simulated_ar_backend.h"
#include "platform/device/url_opener.h"
#include "platform/http/http_client.h"
#include "platform/preferences.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "shell/loading_page_script.h"
#include "shell/toast_message.h"

namespace habitaro {
namespace {

// A mistake in the script (a path that matches nothing, a widget of the wrong kind): the run
// stops with exit code 2.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string quote(const std::string& text) {
  return "\"" + text + "\"";
}

double number(const std::string& word) {
  return *parseScenarioNumber(word);
}
long long integer(const std::string& word) {
  return *parseScenarioInteger(word);
}

// The shortest text that reads back as the same number (a float as a float).
template <class Number>
std::string formatNumber(Number value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

// A user cannot touch what is hidden: tapping it would land on whatever is drawn there instead.
void requireActive(const GameObject& object, const std::string& path) {
  if (object.activeInHierarchy()) return;
  const GameObject* hidden = &object;
  while (hidden->activeSelf() && hidden->parent())
    hidden = hidden->parent();
  std::string message = path + " is not active in the hierarchy";
  if (hidden != &object) message += " (" + hidden->name() + " is inactive)";
  throw ScriptError(message);
}

// A measured length or angle for a report: at most four decimals, so that float noise reads as 0.
std::string formatMeasure(double value) {
  const double rounded = std::round(value * 1e4) / 1e4;
  return formatNumber(rounded == 0.0 ? 0.0 : rounded);
}

std::string nameOf(const Ref<GameObject>& object) {
  return object ? object->name() : "none";
}

// The text a check reads at a path: an input field's text, a text widget's, or the first text
// widget below the object.
std::optional<std::string> shownText(GameObject& object) {
  if (auto* field = object.getComponent<InputField>()) return field->text();
  if (auto* text = object.getComponentInChildren<Text>(true)) return text->text;
  return std::nullopt;
}

}  // namespace

ScenarioRunner::ScenarioRunner(const AppOptions& options, std::ostream& out)
    : options_(options), out_(&out), launch_(launchFromOptions(options)) {
  launch_.steppedClock = true;
}

ScenarioRunner::~ScenarioRunner() {
  // The app goes before its data folder; the renderer's textures go before the app's.
  renderer_.reset();
  host_.reset();
  temporaryData_.reset();
}

int ScenarioRunner::run(const ScenarioScript& script) {
  // Order errors are script errors too, found before anything runs.
  bool launched = false;
  for (const auto& command : script.commands) {
    const CommandStage stage = *scenarioCommandStage(command.name());
    const bool isLaunch = command.name() == "launch";
    if (stage == CommandStage::BeforeLaunch && launched) {
      *out_ << "line " << command.line << ": error: " << command.name()
            << (isLaunch ? " can only be given once" : " must come before launch") << '\n';
      return kScriptError;
    }
    if (stage == CommandStage::Running && !launched) {
      *out_ << "line " << command.line << ": error: " << command.name() << " needs launch first\n";
      return kScriptError;
    }
    launched = launched || isLaunch;
  }
  for (const auto& command : script.commands) {
    try {
      execute(command);
    } catch (const ScriptError& error) {
      *out_ << "line " << command.line << ": error: " << error.what() << '\n';
      return kScriptError;
    }
  }
  *out_ << "scenario: " << passed_ << " passed, " << failed_ << " failed\n";
  return failed_ > 0 ? kFailed : kPassed;
}

void ScenarioRunner::execute(const ScenarioCommand& command) {
  const std::string& name = command.name();
  if (scenarioCommandStage(name) == CommandStage::BeforeLaunch) {
    setUp(command);
  } else if (name.rfind("expect-", 0) == 0) {
    check(command);
  } else {
    drive(command);
  }
}

void ScenarioRunner::setUp(const ScenarioCommand& command) {
  const std::string& name = command.name();
  if (name == "pref") {
    launch_.preferences.emplace_back(command.arg(0), command.arg(1));
  } else if (name == "platform") {
    launch_.platform =
        command.arg(0) == "editor" ? PlatformFlavour::Editor : PlatformFlavour::Android;
  } else if (name == "screen") {
    const long long width = integer(command.arg(0));
    const long long height = integer(command.arg(1));
    const long long hz = command.argCount() > 2 ? integer(command.arg(2)) : 60;
    if (width <= 0 || height <= 0 || hz <= 0) throw ScriptError("screen sizes must be positive");
    launch_.screen.width = static_cast<int>(width);
    launch_.screen.height = static_cast<int>(height);
    launch_.screen.refreshRate = static_cast<int>(hz);
  } else if (name == "location") {
    setUpLocation(command);
  } else if (name == "permission") {
    const std::string& answer = command.arg(1);
    std::optional<PermissionAnswer>& given = launch_.devices.locationPermissionAnswer;
    if (answer == "granted") given.reset();
    if (answer == "ask-grant") given = PermissionAnswer::Granted;
    if (answer == "ask-deny") given = PermissionAnswer::Denied;
    if (answer == "ask-deny-forever") given = PermissionAnswer::DeniedAndDontAskAgain;
  } else if (name == "ar-room") {
    Result<SimulatedRoom> room = loadSimulatedRoom(pickedFile(command.arg(0)));
    if (!room) throw ScriptError(room.error());
    launch_.devices.arRoom = std::move(room).value();
  } else if (name == "vibration") {
    launch_.devices.vibrationSupported = command.arg(0) == "yes";
  } else if (name == "launch") {
    if (options_.dataDir) {
      launch_.dataDir = *options_.dataDir;
    } else {
      temporaryData_ = std::make_unique<TemporaryDirectory>();
      launch_.dataDir = temporaryData_->path();
    }
    host_ = std::make_unique<AppHost>(launch_);
    if (launchHook_) launchHook_(*host_);
    runFrames(1);
  }
}

void ScenarioRunner::setUpLocation(const ScenarioCommand& command) {
  using Mode = ConfiguredLocationService::Mode;
  ConfiguredLocationService::Setup& setup = launch_.devices.location;
  const std::string& form = command.arg(0);
  setup.initializingSeconds = 0.0;
  if (form == "off") {
    setup.mode = Mode::SwitchedOff;
  } else if (form == "fail") {
    setup.mode = Mode::Failing;
  } else {
    // LAT LON, or slow SECONDS LAT LON.
    const bool slow = form == "slow";
    const std::size_t first = slow ? 2 : 0;
    if (slow) setup.initializingSeconds = number(command.arg(1));
    setup.mode = Mode::Fix;
    setup.latitude = static_cast<float>(number(command.arg(first)));
    setup.longitude = static_cast<float>(number(command.arg(first + 1)));
  }
}

void ScenarioRunner::runFrames(long long count) {
  for (long long i = 0; i < count; ++i)
    host_->scene().runFrame();
}

void ScenarioRunner::runStillFrame() {
  SteppedClock& clock = *host_->steppedClock();
  const double delta = clock.delta();
  clock.setDelta(0.0);
  host_->scene().runFrame();
  clock.setDelta(delta);
}

// A file (a picture, a room) named relative to the script is found beside it; any other path is
// taken as it is
// (a missing file is for the app to refuse, as a gallery entry that went away would be).
std::string ScenarioRunner::pickedFile(const std::string& file) const {
  const std::filesystem::path given(file);
  if (given.is_relative() && options_.script) {
    const std::filesystem::path besideScript = options_.script->parent_path() / given;
    std::error_code ignored;
    if (std::filesystem::exists(besideScript, ignored)) return besideScript.string();
  }
  return file;
}

GameObject& ScenarioRunner::objectAt(const std::string& path) {
  std::string error;
  GameObject* object = resolveObjectPath(host_->scene(), path, &error);
  if (!object) throw ScriptError(error);
  return *object;
}

UIManager& ScenarioRunner::shell() {
  return *host_->app().uiManager;
}

void ScenarioRunner::drive(const ScenarioCommand& command) {
  const std::string& name = command.name();
  Scene& scene = host_->scene();
  Input& input = scene.input();
  if (name == "dt") {
    const double delta = number(command.arg(0));
    if (delta <= 0.0) throw ScriptError("dt must be positive");
    host_->steppedClock()->setDelta(delta);
  } else if (name == "frames") {
    const long long count = integer(command.arg(0));
    if (count < 0) throw ScriptError("frames takes a count of zero or more");
    runFrames(count);
  } else if (name == "wait") {
    const double seconds = number(command.arg(0));
    if (seconds < 0.0) throw ScriptError("wait takes zero or more seconds");
    const double delta = host_->steppedClock()->delta();
    runFrames(static_cast<long long>(std::ceil(seconds / delta - 1e-9)));
  } else if (name == "wait-net") {
    const double limit = command.argCount() > 0 ? number(command.arg(0)) : 10.0;
    if (limit <= 0.0) throw ScriptError("wait-net takes a positive number of seconds");
    waitForNetwork(command, limit);
  } else if (name == "tap") {
    GameObject& target = objectAt(command.arg(0));
    requireActive(target, command.arg(0));
    // A tap on android is touch 0 going down and up.
    if (scene.platform() == PlatformFlavour::Android) heldTouches_.erase(0);
    if (!tapObject(scene, target)) {
      throw ScriptError(command.arg(0) + " has no rectangle to tap");
    }
    if (options_.screenshots) {
      // Named by order and by what was tapped, so a folder of them reads as the walk it was.
      std::string name;
      for (const char c : command.arg(0)) {
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
      }
      char number[16];
      std::snprintf(number, sizeof number, "%03d-", ++tapShots_);
      writeScreenshot(*options_.screenshots / (number + name + ".png"));
    }
  } else if (name == "pick-image") {
    ScriptedGalleryPicker* gallery = host_->scriptedGallery();
    if (!gallery) throw ScriptError("the app's gallery is not the scripted one");
    const std::string& answer = command.arg(0);
    gallery->setNextAnswer(answer == "cancel" ? std::nullopt
                                              : std::optional<std::string>(pickedFile(answer)));
  } else if (name == "screenshot") {
    writeScreenshot(command.arg(0));
  } else if (name == "type") {
    auto* field = objectAt(command.arg(0)).getComponent<InputField>();
    if (!field) throw ScriptError(command.arg(0) + " is not an input field");
    field->setText(command.arg(1));
  } else if (name == "select") {
    auto* dropdown = objectAt(command.arg(0)).getComponent<Dropdown>();
    if (!dropdown) throw ScriptError(command.arg(0) + " is not a drop-down");
    const long long index = integer(command.arg(1));
    if (index < 0 || index >= static_cast<long long>(dropdown->options.size())) {
      throw ScriptError("option " + command.arg(1) + " does not exist");
    }
    dropdown->setValue(static_cast<int>(index));
  } else if (name == "toggle") {
    auto* toggle = objectAt(command.arg(0)).getComponent<Toggle>();
    if (!toggle) throw ScriptError(command.arg(0) + " is not a toggle");
    toggle->setIsOn(command.arg(1) == "on");
  } else if (name == "touch") {
    const int id = static_cast<int>(integer(command.arg(0)));
    const std::string& action = command.arg(1);
    if (action == "up") {
      input.touchUp(id);
      heldTouches_.erase(id);
    } else {
      const glm::vec2 point(number(command.arg(2)), number(command.arg(3)));
      action == "down" ? input.touchDown(id, point) : input.touchMove(id, point);
      heldTouches_[id] = point;
      if (action == "down") pressFrames_[id] = scene.time().frameCount;
    }
  } else if (name == "glide") {
    glide(command);
  } else if (name == "mouse") {
    const std::string& action = command.arg(0);
    if (action != "up")
      input.setMousePosition(glm::vec2(number(command.arg(1)), number(command.arg(2))));
    if (action == "down") input.setMouseButton(true);
    if (action == "up") input.setMouseButton(false);
  } else if (name == "key") {
    input.setKey(*keyFromName(command.arg(1)), command.arg(0) == "down");
  } else if (name == "ar-camera") {
    auto* simulated = dynamic_cast<SimulatedArBackend*>(&host_->scene().ar());
    if (!simulated) throw ScriptError("ar-camera needs the simulated AR session");
    simulated->setCameraPose(
        {number(command.arg(0)), number(command.arg(1)), number(command.arg(2))},
        static_cast<float>(number(command.arg(3))), static_cast<float>(number(command.arg(4))));
  } else if (name == "dump") {
    if (command.argCount() == 0) {
      dumpScene(scene, *out_);
    } else {
      dumpObjectTree(objectAt(command.arg(0)), *out_);
    }
  }
}

void ScenarioRunner::writeScreenshot(const std::filesystem::path& file) {
  try {
    if (!renderer_) renderer_ = std::make_unique<HeadlessRenderer>();
  } catch (const std::exception& error) {
    throw ScriptError(std::string("no screenshot: ") + error.what());
  }
  if (file.has_parent_path()) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
  }
  // A model's mesh and pictures reach the GPU over several draws; a picture of the frame shows
  // what the scene holds, so the frame is drawn again (no frame time passes) until nothing waits.
  constexpr int kMostDraws = 120;
  for (int draw = 0; draw < kMostDraws; ++draw) {
    renderer_->render(host_->scene());
    if (renderer_->frame().worldStats().waitingRenderers == 0) break;
  }
  std::string error;
  if (!renderer_->writeScreenshot(file, &error)) {
    throw ScriptError("cannot write " + file.string() + ": " + error);
  }
}

void ScenarioRunner::waitForNetwork(const ScenarioCommand& command, double limitSeconds) {
  using Clock = std::chrono::steady_clock;
  HttpClient& http = host_->scene().http();
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(limitSeconds));
  // Frames run only when a transfer has ended (or now and then to keep waits moving), so that a
  // slow answer does not let frame time run on and end toasts the script wants to see.
  constexpr auto kFrameEvery = std::chrono::milliseconds(100);
  auto lastFrame = Clock::now();
  // A model is not done when its bytes have arrived: its load and build run on for some frames
  // (the loading on worker threads, in real time). The entry page's furniture loads so too.
  auto articleModelBusy = [&] {
    const Ref<MyArApi>& models = host_->app().myArApi;
    return models && models->modelWorkInProgress() > 0;
  };
  auto furnitureLoading = [&] {
    const Ref<TurntableShowcase>& turntable = host_->app().turntable;
    return turntable && !turntable->loaded();
  };
  // Pictures are decoded and cached by jobs after their download ends.
  auto picturesBusy = [&] {
    const Ref<MyApi>& api = host_->app().myApi;
    return api && api->picturesBusy();
  };
  auto modelsBusy = [&] { return articleModelBusy() || furnitureLoading(); };
  while (http.inFlight() > 0 || modelsBusy() || picturesBusy()) {
    if (Clock::now() >= deadline) {
      report(command, false, "no request in flight",
             std::to_string(http.inFlight()) + " still in flight" +
                 (modelsBusy() ? " and a model loading" : "") +
                 (picturesBusy() ? " and a picture decoding" : "") + " after " +
                 std::to_string(limitSeconds) + " s");
      return;
    }
    const std::size_t before = http.inFlight();
    // With nothing in flight this returns at once: a model's worker gets 10 ms between frames.
    if (before == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    http.waitForActivity(10);
    http.poll();
    if (http.inFlight() == 0 && !articleModelBusy()) {
      // Only the app's own furniture is still loading, or pictures decoding: the script did not
      // wait for them before, so their frames take no frame time. Toasts and timers stand as they
      // would on a machine fast enough to load it at once.
      runStillFrame();
      lastFrame = Clock::now();
    } else if (http.inFlight() < before || http.inFlight() == 0 ||
               Clock::now() - lastFrame >= kFrameEvery) {
      runFrames(1);
      lastFrame = Clock::now();
    }
  }
  runFrames(1);
}

void ScenarioRunner::report(const ScenarioCommand& command, bool held, const std::string& expected,
                            const std::string& found) {
  if (held) {
    ++passed_;
    return;
  }
  ++failed_;
  *out_ << "line " << command.line << ": " << command.name() << ": expected " << expected
        << ", found " << found << '\n';
}

void ScenarioRunner::check(const ScenarioCommand& command) {
  const std::string& name = command.name();
  UIManager& ui = shell();
  if (name == "expect-page") {
    const std::string found = nameOf(ui.ActivePageTracker);
    report(command, found == command.arg(0), quote(command.arg(0)), quote(found));
  } else if (name == "expect-history") {
    std::string expected;
    std::string found;
    bool same = ui.PagesTracker.size() == command.argCount();
    for (std::size_t i = 0; i < command.argCount(); ++i) {
      expected += (i ? " " : "") + command.arg(i);
    }
    for (std::size_t i = 0; i < ui.PagesTracker.size(); ++i) {
      const std::string page = nameOf(ui.PagesTracker[i]);
      found += (i ? " " : "") + page;
      same = same && page == command.arg(i);
    }
    report(command, same, "[" + expected + "]", "[" + found + "]");
  } else if (name == "expect-mode") {
    std::string mode = "ar";
    if (ui.UIPagesHolder && ui.UIPagesHolder->activeSelf()) {
      mode = "ui";
    } else if (ui.VrSceneToolsPageUI && ui.VrSceneToolsPageUI->activeSelf()) {
      mode = "viewer";
    }
    report(command, mode == command.arg(0), command.arg(0), mode);
  } else if (name == "expect-active") {
    const bool active = objectAt(command.arg(0)).activeInHierarchy();
    const bool wanted = command.arg(1) == "yes";
    report(command, active == wanted, command.arg(0) + (wanted ? " active" : " inactive"),
           active ? "active" : "inactive");
  } else if (name == "expect-text") {
    const auto text = shownText(objectAt(command.arg(0)));
    if (!text) throw ScriptError(command.arg(0) + " shows no text");
    report(command, *text == command.arg(1), quote(command.arg(1)), quote(*text));
  } else if (name == "expect-toast" || name == "expect-green-toast" || name == "expect-no-toast" ||
             name == "expect-no-green-toast") {
    const bool green = name.find("green") != std::string::npos;
    const Ref<GameObject>& toastObject = green ? ui.GreenToastMessageUI : ui.ToastMessageUI;
    auto* toast = toastObject ? toastObject->getComponent<ToastMessage>() : nullptr;
    if (!toast) throw ScriptError("the app has no such toast");
    const bool visible = toast->messageObj && toast->messageObj->activeInHierarchy();
    const std::string text = toast->txt ? toast->txt->text : "";
    const std::string found = visible ? "toast " + quote(text) : "no toast";
    if (name.find("no-") != std::string::npos) {
      report(command, !visible, "no toast", found);
    } else {
      report(command, visible && text == command.arg(0), "toast " + quote(command.arg(0)), found);
    }
  } else if (name == "expect-loading") {
    const bool active = ui.LoadingPageUI && ui.LoadingPageUI->activeInHierarchy();
    const bool wanted = command.arg(0) == "yes";
    report(command, active == wanted, wanted ? "loading" : "no loading",
           active ? "loading" : "no loading");
  } else if (name == "expect-children") {
    const auto count = objectAt(command.arg(0)).childCount();
    report(command, static_cast<long long>(count) == integer(command.arg(1)), command.arg(1),
           std::to_string(count));
  } else if (name == "expect-pref") {
    const std::string value = host_->scene().preferences().getString(command.arg(0), "none");
    report(command, value == command.arg(1), quote(command.arg(1)), quote(value));
  } else if (name == "expect-log") {
    const bool leveled = command.argCount() == 2;
    const std::string& text = command.arg(leveled ? 1 : 0);
    const auto& entries = host_->memoryLog().entries();
    bool held = false;
    for (std::size_t i = logCursor_; i < entries.size(); ++i) {
      if ((!leveled || logLevelName(entries[i].level) == command.arg(0)) &&
          entries[i].text.find(text) != std::string::npos) {
        logCursor_ = i + 1;
        held = true;
        break;
      }
    }
    report(command, held,
           (leveled ? command.arg(0) + " " : std::string()) + "log entry containing " + quote(text),
           held ? "it" : "none since the last matched entry");
  } else if (name == "expect-requests") {
    const std::uint64_t posted = host_->app().myApi->postedRequests();
    report(command, static_cast<long long>(posted) == integer(command.arg(0)), command.arg(0),
           std::to_string(posted));
  } else if (name == "expect-vibrations") {
    const int vibrations = host_->vibration().vibrations();
    report(command, vibrations == integer(command.arg(0)), command.arg(0),
           std::to_string(vibrations));
  } else if (name == "expect-opened-url") {
    const std::string& opened = host_->scene().urlOpener().lastUrl();
    report(command, opened == command.arg(0), quote(command.arg(0)),
           opened.empty() ? std::string("no URL") : quote(opened));
  } else if (name == "expect-progress") {
    checkProgress(command);
  } else if (name == "expect-model-downloads") {
    const std::uint64_t started = host_->app().myArApi->modelDownloadsStarted();
    report(command, static_cast<long long>(started) == integer(command.arg(0)), command.arg(0),
           std::to_string(started));
  } else if (name == "expect-selected") {
    const ObjectSelectAndMove* selection = host_->app().selection.get();
    if (!selection) throw ScriptError("the app has no selection of placed models");
    const std::string found = selection->selectedObj ? selection->selectedObj->name() : "none";
    report(command, found == command.arg(0), command.arg(0), found);
  } else if (name == "expect-frame-rate" || name == "expect-position" || name == "expect-scale" ||
             name == "expect-yaw" || name == "expect-layer") {
    checkWorld(command);
  } else if (name == "expect-planes") {
    checkPlanes(command);
  } else if (name == "expect-no-log") {
    const auto& entries = host_->memoryLog().entries();
    std::string found;
    for (const auto& entry : entries) {
      if (entry.text.find(command.arg(0)) != std::string::npos) {
        found = entry.text;
        break;
      }
    }
    report(command, found.empty(), "no log entry containing " + quote(command.arg(0)),
           quote(found));
  }
}

void ScenarioRunner::checkProgress(const ScenarioCommand& command) {
  UIManager& ui = shell();
  auto* loading = ui.LoadingPageUI ? ui.LoadingPageUI->getComponent<LoadingPageScript>() : nullptr;
  if (!loading || !loading->loadingBar) throw ScriptError("the app has no progress bar");
  const Slider& bar = *loading->loadingBar;
  const bool shown = bar.gameObject().activeInHierarchy();
  const std::string found = shown ? "progress " + formatNumber(bar.value()) : "hidden";
  if (command.arg(0) == "hidden") {
    report(command, !shown, "hidden", found);
    return;
  }
  const double wanted = number(command.arg(0));
  const double tolerance = command.argCount() > 1 ? number(command.arg(1)) : 0.01;
  report(command, shown && std::abs(bar.value() - wanted) <= tolerance,
         "progress " + command.arg(0) + " within " + formatNumber(tolerance), found);
}

void ScenarioRunner::glide(const ScenarioCommand& command) {
  struct Path {
    int id;
    glm::vec2 from;
    glm::vec2 to;
  };
  std::vector<Path> paths;
  for (std::size_t i = 1; i < command.argCount(); i += 3) {
    const int id = static_cast<int>(integer(command.arg(i)));
    const auto held = heldTouches_.find(id);
    if (held == heldTouches_.end())
      throw ScriptError("glide: touch " + command.arg(i) + " is not down");
    paths.push_back(
        {id, held->second, glm::vec2(number(command.arg(i + 1)), number(command.arg(i + 2)))});
  }
  const double delta = host_->steppedClock()->delta();
  const long long steps =
      std::max(1LL, static_cast<long long>(std::ceil(number(command.arg(0)) / delta - 1e-9)));
  Scene& scene = host_->scene();
  Input& input = scene.input();
  // A touch put down just before the glide has not been seen by the app yet: moving it now would
  // make the press begin at the first step and lose that step's travel. The first frame then
  // shows the press where it went down, and the travel is spread over the frames after it.
  const bool pressUnseen = std::any_of(paths.begin(), paths.end(), [&](const Path& path) {
    const auto pressed = pressFrames_.find(path.id);
    return pressed != pressFrames_.end() && pressed->second == scene.time().frameCount;
  });
  if (pressUnseen) runFrames(1);
  const long long moves = pressUnseen ? std::max(1LL, steps - 1) : steps;
  for (long long step = 1; step <= moves; ++step) {
    const float along = static_cast<float>(step) / static_cast<float>(moves);
    for (const Path& path : paths) {
      const glm::vec2 point = path.from + (path.to - path.from) * along;
      input.touchMove(path.id, point);
      heldTouches_[path.id] = point;
    }
    runFrames(1);
  }
}

void ScenarioRunner::checkWorld(const ScenarioCommand& command) {
  const std::string& name = command.name();
  const auto tolerance = [&](std::size_t index, double fallback) {
    return command.argCount() > index ? number(command.arg(index)) : fallback;
  };
  if (name == "expect-frame-rate") {
    const int rate = host_->scene().screen().targetFrameRate;
    report(command, rate == integer(command.arg(0)), command.arg(0), std::to_string(rate));
    return;
  }
  GameObject& object = objectAt(command.arg(0));
  const Transform& transform = object.transform();
  if (name == "expect-position") {
    const glm::vec3 found = transform.position();
    const glm::dvec3 wanted(number(command.arg(1)), number(command.arg(2)), number(command.arg(3)));
    const double within = tolerance(4, 0.01);
    report(command, glm::distance(glm::dvec3(found), wanted) <= within,
           "(" + command.arg(1) + ", " + command.arg(2) + ", " + command.arg(3) + ") within " +
               formatNumber(within),
           "(" + formatMeasure(found.x) + ", " + formatMeasure(found.y) + ", " +
               formatMeasure(found.z) + ")");
  } else if (name == "expect-scale") {
    const double found = transform.lossyScale().x;
    const double within = tolerance(2, 0.01);
    report(command, std::abs(found - number(command.arg(1))) <= within,
           command.arg(1) + " within " + formatNumber(within), formatMeasure(found));
  } else if (name == "expect-yaw") {
    const double found = headingDegrees(transform.rotation());
    const double within = tolerance(2, 1.0);
    report(command, headingDistance(found, number(command.arg(1))) <= within,
           command.arg(1) + " degrees within " + formatNumber(within),
           formatMeasure(found) + " degrees");
  } else if (name == "expect-layer") {
    const LayerNames& layers = host_->scene().layers();
    const int wanted = layers.layerOf(command.arg(1));
    if (wanted < 0) throw ScriptError("no layer is named " + quote(command.arg(1)));
    // The first object of the subtree, depth first, that is on another layer.
    const GameObject* stray = nullptr;
    std::vector<const GameObject*> pending{&object};
    while (!pending.empty() && !stray) {
      const GameObject* next = pending.back();
      pending.pop_back();
      if (next->layer() != wanted) stray = next;
      for (std::size_t i = next->childCount(); i-- > 0;)
        pending.push_back(&next->child(i));
    }
    const auto layerName = [&](int layer) {
      return layers.name(layer).empty() ? "layer " + std::to_string(layer)
                                        : quote(layers.name(layer));
    };
    report(command, !stray, "every object on " + quote(command.arg(1)),
           stray ? stray->name() + " on " + layerName(stray->layer()) : "it");
  }
}

void ScenarioRunner::checkPlanes(const ScenarioCommand& command) {
  const ArPlaneManager* planes = host_->app().arPlaneManager.get();
  if (!planes) throw ScriptError("the app has no AR plane manager");
  const bool wanted = command.arg(0) == "shown";
  const auto state = [](bool shown) { return std::string(shown ? "shown" : "hidden"); };
  // The visuals must agree with the state asked for: a visual left over in the other state is
  // what the user would see.
  std::string found = state(planes->trackablesShown());
  bool held = planes->trackablesShown() == wanted;
  for (const GameObject* visual : planes->visualObjects()) {
    if (visual->activeSelf() == wanted) continue;
    held = false;
    found += ", but " + visual->name() + " is " + state(visual->activeSelf());
    break;
  }
  report(command, held, state(wanted), found);
}

int runScenarioFile(const AppOptions& options, std::ostream& out) {
  std::ifstream file(*options.script, std::ios::binary);
  if (!file) {
    out << "error: cannot read script " << options.script->string() << '\n';
    return ScenarioRunner::kScriptError;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::vector<ScenarioParseError> errors;
  auto script = parseScenario(text.str(), errors);
  if (!script) {
    for (const auto& error : errors)
      out << "line " << error.line << ": error: " << error.message << '\n';
    return ScenarioRunner::kScriptError;
  }
  ScenarioRunner runner(options, out);
  return runner.run(*script);
}

}  // namespace habitaro
