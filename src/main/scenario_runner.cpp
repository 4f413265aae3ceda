#include "main/scenario_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "main/launch_options.h"
#include "main/object_path.h"
#include "main/scenario_commands.h"
#include "main/scenario_words.h"
#include "platform/http/http_client.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "shell/loading_page_script.h"
#include "shell/toast_message.h"

namespace habitaro {

// A measured length or angle for a report: at most four decimals, so that float noise reads as 0.
std::string formatMeasure(double value) {
  const double rounded = std::round(value * 1e4) / 1e4;
  // Negative zero compares equal to 0.0 and is replaced, so -0.00003 prints as 0, not -0; 1.23456
  // prints as 1.2346.
  return formatNumber(rounded == 0.0 ? 0.0 : rounded);
}

ScenarioRunner::ScenarioRunner(const AppOptions& options, std::ostream& out)
    : options_(options), out_(&out), launch_(launchFromOptions(options)) {
  // dt, wait, glide and runStillFrame use host_->steppedClock() without a null check, so the host
  // must be launched with this set.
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
    } catch (const ScenarioScriptError& error) {
      *out_ << "line " << command.line << ": error: " << error.what() << '\n';
      return kScriptError;
    }
  }
  *out_ << "scenario: " << passed_ << " passed, " << failed_ << " failed\n";
  return failed_ > 0 ? kFailed : kPassed;
}

void ScenarioRunner::execute(const ScenarioCommand& command) {
  // Every command the checker lets through has its handler (a test holds the two tables to it).
  commandHandlers().at(command.name())(*this, command);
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
    if (slow) setup.initializingSeconds = numberWord(command.arg(1));
    setup.mode = Mode::Fix;
    setup.latitude = static_cast<float>(numberWord(command.arg(first)));
    setup.longitude = static_cast<float>(numberWord(command.arg(first + 1)));
  }
}

void ScenarioRunner::runFrames(long long count) {
  for (long long i = 0; i < count; ++i)
    host_->scene().runFrame();
}

// Runs one frame in which no frame time passes, then puts back the delta the script was using, so
// later waits count frames as before.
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
  // The path beside the script is used only when the file exists there; otherwise the text goes on
  // unchanged, and a relative one is then read from the working directory. The error_code overload
  // keeps exists from throwing.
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
  if (!object) throw ScenarioScriptError(error);
  return *object;
}

UIManager& ScenarioRunner::shell() {
  return *host_->app().uiManager;
}

void ScenarioRunner::writeScreenshot(const std::filesystem::path& file) {
  try {
    if (!renderer_) renderer_ = std::make_unique<HeadlessRenderer>();
  } catch (const std::exception& error) {
    throw ScenarioScriptError(std::string("no screenshot: ") + error.what());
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
    throw ScenarioScriptError("cannot write " + file.string() + ": " + error);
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

// Only failures are printed. Nothing is thrown, so the commands after a failed check still run.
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

void ScenarioRunner::checkToast(const ScenarioCommand& command, bool green, bool absent) {
  UIManager& ui = shell();
  const Ref<GameObject>& toastObject = green ? ui.GreenToastMessageUI : ui.ToastMessageUI;
  auto* toast = toastObject ? toastObject->getComponent<ToastMessage>() : nullptr;
  if (!toast) throw ScenarioScriptError("the app has no such toast");
  const bool visible = toast->messageObj && toast->messageObj->activeInHierarchy();
  const std::string text = toast->txt ? toast->txt->text : "";
  const std::string found = visible ? "toast " + inQuotes(text) : "no toast";
  if (absent) {
    report(command, !visible, "no toast", found);
  } else {
    report(command, visible && text == command.arg(0), "toast " + inQuotes(command.arg(0)), found);
  }
}

void ScenarioRunner::checkProgress(const ScenarioCommand& command) {
  UIManager& ui = shell();
  auto* loading = ui.LoadingPageUI ? ui.LoadingPageUI->getComponent<LoadingPageScript>() : nullptr;
  if (!loading || !loading->loadingBar) throw ScenarioScriptError("the app has no progress bar");
  const Slider& bar = *loading->loadingBar;
  const bool shown = bar.gameObject().activeInHierarchy();
  const std::string found = shown ? "progress " + formatNumber(bar.value()) : "hidden";
  if (command.arg(0) == "hidden") {
    report(command, !shown, "hidden", found);
    return;
  }
  const double wanted = numberWord(command.arg(0));
  const double tolerance = command.argCount() > 1 ? numberWord(command.arg(1)) : 0.01;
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
    const int id = static_cast<int>(integerWord(command.arg(i)));
    const auto held = heldTouches_.find(id);
    if (held == heldTouches_.end())
      throw ScenarioScriptError("glide: touch " + command.arg(i) + " is not down");
    paths.push_back({id, held->second,
                     glm::vec2(numberWord(command.arg(i + 1)), numberWord(command.arg(i + 2)))});
  }
  const double delta = host_->steppedClock()->delta();
  const long long steps =
      std::max(1LL, static_cast<long long>(std::ceil(numberWord(command.arg(0)) / delta - 1e-9)));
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

void ScenarioRunner::checkPlanes(const ScenarioCommand& command) {
  const ArPlaneManager* planes = host_->app().arPlaneManager.get();
  if (!planes) throw ScenarioScriptError("the app has no AR plane manager");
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

// The whole script is parsed before the runner exists, so a syntax error on the last line stops it
// before the app starts, and all the parse errors collected are printed, not just the first.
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
