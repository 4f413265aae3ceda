/*
 * Holds the action behind each scenario command, as a map from command name to lambda. Set-up
 * commands fill in launch_; the launch handler builds the AppHost from it, and the later handlers
 * reach the running app through host_, so they must not run before it. Driving commands change
 * input and widgets or run frames, while checks work out a found value and pass it to report
 * beside the wanted one. A ScenarioScriptError means that a command could not be carried out, as
 * distinct from a check that does not hold. Held touches, the log cursor and the screenshot number
 * stay in the runner between commands.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "main/scenario_runner.h"
#include "main/scenario_words.h"
#include "main/scenario_world.h"
#include "main/scene_dump.h"
#include "main/scene_input.h"
#include "platform/ar/simulated_ar_backend.h"
#include "platform/device/url_opener.h"
#include "platform/preferences.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

// What each scenario command does: one handler a command name, for every command the command
// table knows (scenario_commands.cpp checks their words before anything runs, so a handler reads
// its arguments as already valid).

namespace habitaro {
namespace {

// A user cannot touch what is hidden: tapping it would land on whatever is drawn there instead.
void requireActive(const GameObject& object, const std::string& path) {
  // The full hierarchy decides, but the message is more useful with the culprit, so the walk below
  // climbs until it meets an object whose own flag is off. If that is the object itself, no other
  // name is added.
  if (object.activeInHierarchy()) return;
  const GameObject* hidden = &object;
  while (hidden->activeSelf() && hidden->parent())
    hidden = hidden->parent();
  std::string message = path + " is not active in the hierarchy";
  if (hidden != &object) message += " (" + hidden->name() + " is inactive)";
  throw ScenarioScriptError(message);
}

// An empty reference reads as "none", so "expect-page none" checks that no page is active.
std::string nameOf(const Ref<GameObject>& object) {
  return object ? object->name() : "none";
}

// The text a check reads at a path: an input field's text, a text widget's, or the first text
// widget below the object.
std::optional<std::string> shownText(GameObject& object) {
  // The input field is asked first, so an object that has one reports the field's own text and not
  // that of a text widget below it. Finding neither gives nullopt, which expect-text treats as a
  // mistake in the script and not as a failed check.
  if (auto* field = object.getComponent<InputField>()) return field->text();
  if (auto* text = object.getComponentInChildren<Text>(true)) return text->text;
  return std::nullopt;
}

}  // namespace

const std::map<std::string, ScenarioRunner::Handler, std::less<>>&
ScenarioRunner::commandHandlers() {
  // Built once, on the first call. The lambdas capture nothing and are given the runner, so the
  // same map can serve several runners. std::less<> allows a lookup by string_view without
  // building a string.
  static const std::map<std::string, Handler, std::less<>> handlers = {
      // Before launch: the device the app will find.
      {"pref",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         // Entries are appended and AppHost stores them in this order, so a key given twice is set
         // twice.
         r.launch_.preferences.emplace_back(command.arg(0), command.arg(1));
       }},
      {"platform",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         // The checker lets only "android" and "editor" through, so whatever is not "editor" is
         // Android.
         r.launch_.platform =
             command.arg(0) == "editor" ? PlatformFlavour::Editor : PlatformFlavour::Android;
       }},
      {"screen",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const long long width = integerWord(command.arg(0));
         const long long height = integerWord(command.arg(1));
         // The refresh rate is the optional third word and is 60 when left out.
         const long long hz = command.argCount() > 2 ? integerWord(command.arg(2)) : 60;
         // The table only asks for whole numbers, so zero and negative sizes are turned away here.
         if (width <= 0 || height <= 0 || hz <= 0)
           throw ScenarioScriptError("screen sizes must be positive");
         r.launch_.screen.width = static_cast<int>(width);
         r.launch_.screen.height = static_cast<int>(height);
         r.launch_.screen.refreshRate = static_cast<int>(hz);
       }},
      {"location",
       [](ScenarioRunner& r, const ScenarioCommand& command) { r.setUpLocation(command); }},
      {"permission",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const std::string& answer = command.arg(1);
         // A reference into launch_, so the assignments below change the launch itself. "granted"
         // clears the answer instead of setting one, which also undoes an earlier permission
         // command.
         std::optional<PermissionAnswer>& given = r.launch_.devices.locationPermissionAnswer;
         if (answer == "granted") given.reset();
         if (answer == "ask-grant") given = PermissionAnswer::Granted;
         if (answer == "ask-deny") given = PermissionAnswer::Denied;
         if (answer == "ask-deny-forever") given = PermissionAnswer::DeniedAndDontAskAgain;
       }},
      {"ar-room",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         // The room is read when the command runs, so a file that cannot be loaded stops the
         // scenario before the app is built.
         Result<SimulatedRoom> room = loadSimulatedRoom(r.pickedFile(command.arg(0)));
         if (!room) throw ScenarioScriptError(room.error());
         r.launch_.devices.arRoom = std::move(room).value();
       }},
      {"vibration",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         r.launch_.devices.vibrationSupported = command.arg(0) == "yes";
       }},
      {"launch",
       [](ScenarioRunner& r, const ScenarioCommand&) {
         // The data folder has to be settled before AppHost is made, because its constructor opens
         // the data directory and the preferences there. The temporary folder is held by the
         // runner, as the app goes on using it after this handler returns.
         if (r.options_.dataDir) {
           r.launch_.dataDir = *r.options_.dataDir;
         } else {
           r.temporaryData_ = std::make_unique<TemporaryDirectory>();
           r.launch_.dataDir = r.temporaryData_->path();
         }
         r.host_ = std::make_unique<AppHost>(r.launch_);
         // The hook sees the finished app before its first frame has run, so it can still change
         // what that frame will find.
         if (r.launchHook_) r.launchHook_(*r.host_);
         r.runFrames(1);
       }},
      // Driving the app, as a user would.
      {"dt",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const double delta = numberWord(command.arg(0));
         // Zero is refused along with negative values: wait divides by this delta.
         if (delta <= 0.0) throw ScenarioScriptError("dt must be positive");
         // steppedClock() is null in an app on real time, so this handler and wait depend on the
         // launch keeping steppedClock on.
         r.host_->steppedClock()->setDelta(delta);
       }},
      {"frames",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const long long count = integerWord(command.arg(0));
         if (count < 0) throw ScenarioScriptError("frames takes a count of zero or more");
         r.runFrames(count);
       }},
      {"wait",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const double seconds = numberWord(command.arg(0));
         if (seconds < 0.0) throw ScenarioScriptError("wait takes zero or more seconds");
         const double delta = r.host_->steppedClock()->delta();
         // Rounds up to whole frames, so at least the asked time passes: 0.25 s at a delta of 0.1
         // is 2.5 and runs 3 frames. Taking off 1e-9 keeps a quotient that rounding left a hair
         // above a whole number from costing one more frame. A wait of 0 runs none.
         r.runFrames(static_cast<long long>(std::ceil(seconds / delta - 1e-9)));
       }},
      {"wait-net",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         // Without a word the limit is 10 seconds.
         const double limit = command.argCount() > 0 ? numberWord(command.arg(0)) : 10.0;
         if (limit <= 0.0) throw ScenarioScriptError("wait-net takes a positive number of seconds");
         r.waitForNetwork(command, limit);
       }},
      {"tap",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         Scene& scene = r.host_->scene();
         GameObject& target = r.objectAt(command.arg(0));
         // Checked before any input is sent, so a tap on a hidden object stops the script instead
         // of reaching something else.
         requireActive(target, command.arg(0));
         // A tap on android is touch 0 going down and up.
         if (scene.platform() == PlatformFlavour::Android) r.heldTouches_.erase(0);
         // A false result means there was no rectangle to aim at, which is a mistake in the
         // script.
         if (!tapObject(scene, target)) {
           throw ScenarioScriptError(command.arg(0) + " has no rectangle to tap");
         }
         if (r.options_.screenshots) {
           // Named by order and by what was tapped, so a folder of them reads as the walk it was.
           std::string name;
           for (const char c : command.arg(0)) {
             // Characters other than letters, digits, '-' and '_' become '_', since '/' would
             // otherwise make folders. The third tap, on "Home/#2", is saved as 003-Home__2.png.
             // The cast is needed because isalnum is undefined for negative char values.
             name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
           }
           char number[16];
           // Counts up before printing, so the first file is 001. Three digits are a minimum
           // width: the 1000th tap gets 1000, and the buffer has room for the largest int.
           std::snprintf(number, sizeof number, "%03d-", ++r.tapShots_);
           r.writeScreenshot(*r.options_.screenshots / (number + name + ".png"));
         }
       }},
      {"pick-image",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         ScriptedGalleryPicker* gallery = r.host_->scriptedGallery();
         // The pointer is null when the launch did not ask for the scripted gallery, and then
         // there is nobody to give the answer to.
         if (!gallery) throw ScenarioScriptError("the app's gallery is not the scripted one");
         const std::string& answer = command.arg(0);
         // "cancel" is a reserved word that gives the picker no file; other words are taken as a
         // file to pick.
         gallery->setNextAnswer(
             answer == "cancel" ? std::nullopt : std::optional<std::string>(r.pickedFile(answer)));
       }},
      {"screenshot", [](ScenarioRunner& r,
                        const ScenarioCommand& command) { r.writeScreenshot(command.arg(0)); }},
      {"type",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         // Works on the component directly and does not call requireActive, unlike tap; the same
         // holds for select and toggle.
         auto* field = r.objectAt(command.arg(0)).getComponent<InputField>();
         if (!field) throw ScenarioScriptError(command.arg(0) + " is not an input field");
         field->setText(command.arg(1));
       }},
      {"select",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         auto* dropdown = r.objectAt(command.arg(0)).getComponent<Dropdown>();
         if (!dropdown) throw ScenarioScriptError(command.arg(0) + " is not a drop-down");
         const long long index = integerWord(command.arg(1));
         // Options are numbered from 0, so three options allow 0 to 2. The size is cast to a
         // signed type so that a negative index is compared as negative.
         if (index < 0 || index >= static_cast<long long>(dropdown->options.size())) {
           throw ScenarioScriptError("option " + command.arg(1) + " does not exist");
         }
         dropdown->setValue(static_cast<int>(index));
       }},
      {"toggle",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         auto* toggle = r.objectAt(command.arg(0)).getComponent<Toggle>();
         if (!toggle) throw ScenarioScriptError(command.arg(0) + " is not a toggle");
         // Sets the given state and does not flip it, so "on" given twice asks for the same state
         // twice.
         toggle->setIsOn(command.arg(1) == "on");
       }},
      {"touch",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         Input& input = r.host_->scene().input();
         Scene& scene = r.host_->scene();
         const int id = static_cast<int>(integerWord(command.arg(0)));
         const std::string& action = command.arg(1);
         // Lifting a finger takes no point, so words 2 and 3 must not be read here. The entry
         // leaves heldTouches_ so that it lists only touches still down.
         if (action == "up") {
           input.touchUp(id);
           r.heldTouches_.erase(id);
         } else {
           const glm::vec2 point(numberWord(command.arg(2)), numberWord(command.arg(3)));
           action == "down" ? input.touchDown(id, point) : input.touchMove(id, point);
           // Remembers where the finger is now. Every down or move overwrites it, so the map holds
           // the latest point of each touch.
           r.heldTouches_[id] = point;
           // Only a press records the frame; a later move leaves it as it was.
           if (action == "down") r.pressFrames_[id] = scene.time().frameCount;
         }
       }},
      {"glide", [](ScenarioRunner& r, const ScenarioCommand& command) { r.glide(command); }},
      {"mouse",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         Input& input = r.host_->scene().input();
         const std::string& action = command.arg(0);
         // The position goes in before the button, so a press happens at the new point. "up" has
         // no coordinates and leaves the pointer where it was.
         if (action != "up")
           input.setMousePosition(
               glm::vec2(numberWord(command.arg(1)), numberWord(command.arg(2))));
         if (action == "down") input.setMouseButton(true);
         if (action == "up") input.setMouseButton(false);
       }},
      {"key",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         Input& input = r.host_->scene().input();
         // The checker admits only key names from its own list, which is why the result is
         // dereferenced without a test.
         input.setKey(*keyFromName(command.arg(1)), command.arg(0) == "down");
       }},
      {"ar-camera",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         // The scene hands out the general AR interface; the cast gives null for a backend without
         // a camera that can be placed by hand.
         auto* simulated = dynamic_cast<SimulatedArBackend*>(&r.host_->scene().ar());
         if (!simulated) throw ScenarioScriptError("ar-camera needs the simulated AR session");
         simulated->setCameraPose(
             {numberWord(command.arg(0)), numberWord(command.arg(1)), numberWord(command.arg(2))},
             static_cast<float>(numberWord(command.arg(3))),
             static_cast<float>(numberWord(command.arg(4))));
       }},
      {"dump",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         Scene& scene = r.host_->scene();
         // No word means the whole scene, a path only the tree of that object.
         if (command.argCount() == 0) {
           dumpScene(scene, *r.out_);
         } else {
           dumpObjectTree(r.objectAt(command.arg(0)), *r.out_);
         }
       }},
      // Checks of what the app shows.
      {"expect-page",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         UIManager& ui = r.shell();
         const std::string found = nameOf(ui.ActivePageTracker);
         r.report(command, found == command.arg(0), inQuotes(command.arg(0)), inQuotes(found));
       }},
      {"expect-history",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         UIManager& ui = r.shell();
         std::string expected;
         std::string found;
         // Starts from the lengths, so a history that is too long or too short fails even when the
         // shared part agrees. With no words the command expects an empty history.
         bool same = ui.PagesTracker.size() == command.argCount();
         for (std::size_t i = 0; i < command.argCount(); ++i) {
           expected += (i ? " " : "") + command.arg(i);
         }
         for (std::size_t i = 0; i < ui.PagesTracker.size(); ++i) {
           const std::string page = nameOf(ui.PagesTracker[i]);
           found += (i ? " " : "") + page;
           // `same` has to stand first: when the history is longer than the command, it is already
           // false and the && keeps arg(i) from being read past the last word. The loop still runs
           // to the end so that the report shows the whole history.
           same = same && page == command.arg(i);
         }
         r.report(command, same, "[" + expected + "]", "[" + found + "]");
       }},
      {"expect-mode",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         UIManager& ui = r.shell();
         // "ar" is what remains when neither holder is on. The pages are asked first, so "ui" wins
         // if both are active. Only each object's own flag counts here, not its parents'.
         std::string mode = "ar";
         if (ui.UIPagesHolder && ui.UIPagesHolder->activeSelf()) {
           mode = "ui";
         } else if (ui.VrSceneToolsPageUI && ui.VrSceneToolsPageUI->activeSelf()) {
           mode = "viewer";
         }
         r.report(command, mode == command.arg(0), command.arg(0), mode);
       }},
      {"expect-active",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const bool active = r.objectAt(command.arg(0)).activeInHierarchy();
         const bool wanted = command.arg(1) == "yes";
         r.report(command, active == wanted, command.arg(0) + (wanted ? " active" : " inactive"),
                  active ? "active" : "inactive");
       }},
      {"expect-text",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const auto text = shownText(r.objectAt(command.arg(0)));
         if (!text) throw ScenarioScriptError(command.arg(0) + " shows no text");
         r.report(command, *text == command.arg(1), inQuotes(command.arg(1)), inQuotes(*text));
       }},
      {"expect-toast", [](ScenarioRunner& r,
                          const ScenarioCommand& command) { r.checkToast(command, false, false); }},
      {"expect-green-toast",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         // The first flag picks the green toast over the ordinary one, the second turns the check
         // into one for absence; the four toast commands are the four combinations.
         r.checkToast(command, true, false);
       }},
      {"expect-no-toast",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         r.checkToast(command, false, true);
       }},
      {"expect-no-green-toast",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         r.checkToast(command, true, true);
       }},
      {"expect-loading",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         UIManager& ui = r.shell();
         // A missing loading page counts as not loading. Parents count too here, so a page under
         // an inactive parent is not loading either.
         const bool active = ui.LoadingPageUI && ui.LoadingPageUI->activeInHierarchy();
         const bool wanted = command.arg(0) == "yes";
         r.report(command, active == wanted, wanted ? "loading" : "no loading",
                  active ? "loading" : "no loading");
       }},
      {"expect-children",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const auto count = r.objectAt(command.arg(0)).childCount();
         // Compared as signed numbers; in an unsigned comparison a negative expectation would turn
         // into a huge count.
         r.report(command, static_cast<long long>(count) == integerWord(command.arg(1)),
                  command.arg(1), std::to_string(count));
       }},
      {"expect-pref",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         // A missing key reads as "none", so "expect-pref KEY none" checks that nothing is stored.
         // A stored text "none" looks the same.
         const std::string value = r.host_->scene().preferences().getString(command.arg(0), "none");
         r.report(command, value == command.arg(1), inQuotes(command.arg(1)), inQuotes(value));
       }},
      {"expect-log",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const bool leveled = command.argCount() == 2;
         const std::string& text = command.arg(leveled ? 1 : 0);
         const auto& entries = r.host_->memoryLog().entries();
         bool held = false;
         // Searches only after the last matched entry, so a run of these checks also tests the
         // order. With entries A, B, C, expecting B moves the cursor to 2, and expecting A after
         // that fails because only C is left.
         for (std::size_t i = r.logCursor_; i < entries.size(); ++i) {
           if ((!leveled || logLevelName(entries[i].level) == command.arg(0)) &&
               entries[i].text.find(text) != std::string::npos) {
             // Steps past the match, so one entry cannot satisfy two checks. When nothing matches
             // the cursor stays, and later checks search the same entries again.
             r.logCursor_ = i + 1;
             held = true;
             break;
           }
         }
         r.report(command, held,
                  (leveled ? command.arg(0) + " " : std::string()) + "log entry containing " +
                      inQuotes(text),
                  held ? "it" : "none since the last matched entry");
       }},
      {"expect-requests",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const std::uint64_t posted = r.host_->app().myApi->postedRequests();
         r.report(command, static_cast<long long>(posted) == integerWord(command.arg(0)),
                  command.arg(0), std::to_string(posted));
       }},
      {"expect-vibrations",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const int vibrations = r.host_->vibration().vibrations();
         r.report(command, vibrations == integerWord(command.arg(0)), command.arg(0),
                  std::to_string(vibrations));
       }},
      {"expect-opened-url",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const std::string& opened = r.host_->scene().urlOpener().lastUrl();
         // An exact comparison with the last URL only; an earlier one can no longer be checked
         // after another was opened.
         r.report(command, opened == command.arg(0), inQuotes(command.arg(0)),
                  opened.empty() ? std::string("no URL") : inQuotes(opened));
       }},
      {"expect-progress",
       [](ScenarioRunner& r, const ScenarioCommand& command) { r.checkProgress(command); }},
      {"expect-model-downloads",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const std::uint64_t started = r.host_->app().myArApi->modelDownloadsStarted();
         r.report(command, static_cast<long long>(started) == integerWord(command.arg(0)),
                  command.arg(0), std::to_string(started));
       }},
      {"expect-selected",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const ObjectSelectAndMove* selection = r.host_->app().selection.get();
         // An app without the selection component is an error in the script, while a component
         // with nothing selected is a valid state that reads as "none".
         if (!selection) throw ScenarioScriptError("the app has no selection of placed models");
         const std::string found = selection->selectedObj ? selection->selectedObj->name() : "none";
         r.report(command, found == command.arg(0), command.arg(0), found);
       }},
      {"expect-planes",
       [](ScenarioRunner& r, const ScenarioCommand& command) { r.checkPlanes(command); }},
      {"expect-no-log",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const auto& entries = r.host_->memoryLog().entries();
         std::string found;
         // Goes through the whole log from the start and ignores logCursor_, so entries already
         // matched by expect-log count as well. The first hit is kept for the report.
         for (const auto& entry : entries) {
           if (entry.text.find(command.arg(0)) != std::string::npos) {
             found = entry.text;
             break;
           }
         }
         r.report(command, found.empty(), "no log entry containing " + inQuotes(command.arg(0)),
                  inQuotes(found));
       }},
      {"expect-frame-rate",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         // This is the rate the app asked for, not a measured one.
         const int rate = r.host_->scene().screen().targetFrameRate;
         r.report(command, rate == integerWord(command.arg(0)), command.arg(0),
                  std::to_string(rate));
       }},
      {"expect-position",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const Transform& transform = r.objectAt(command.arg(0)).transform();
         const auto tolerance = [&](std::size_t index, double fallback) {
           return command.argCount() > index ? numberWord(command.arg(index)) : fallback;
         };
         const glm::vec3 found = transform.position();
         const glm::dvec3 wanted(numberWord(command.arg(1)), numberWord(command.arg(2)),
                                 numberWord(command.arg(3)));
         const double within = tolerance(4, 0.01);
         // The tolerance is a straight-line distance, not a limit for each axis. At the default
         // 0.01, being off by 0.006 on two axes gives about 0.0085 and passes, while 0.008 on two
         // axes gives about 0.0113 and fails. The limit itself still passes.
         r.report(command, glm::distance(glm::dvec3(found), wanted) <= within,
                  "(" + command.arg(1) + ", " + command.arg(2) + ", " + command.arg(3) +
                      ") within " + formatNumber(within),
                  "(" + formatMeasure(found.x) + ", " + formatMeasure(found.y) + ", " +
                      formatMeasure(found.z) + ")");
       }},
      {"expect-scale",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const Transform& transform = r.objectAt(command.arg(0)).transform();
         const auto tolerance = [&](std::size_t index, double fallback) {
           return command.argCount() > index ? numberWord(command.arg(index)) : fallback;
         };
         // Only the x axis is read, so this check stands for the whole scale only on evenly scaled
         // objects. The value includes the scale of the parents.
         const double found = transform.lossyScale().x;
         const double within = tolerance(2, 0.01);
         r.report(command, std::abs(found - numberWord(command.arg(1))) <= within,
                  command.arg(1) + " within " + formatNumber(within), formatMeasure(found));
       }},
      {"expect-yaw",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         const Transform& transform = r.objectAt(command.arg(0)).transform();
         const auto tolerance = [&](std::size_t index, double fallback) {
           return command.argCount() > index ? numberWord(command.arg(index)) : fallback;
         };
         const double found = headingDegrees(transform.rotation());
         const double within = tolerance(2, 1.0);
         // Headings go round, so they are compared through headingDistance; plain subtraction
         // would put 359 and 1 degrees 358 apart. The tolerance is 1 degree unless given.
         r.report(command, headingDistance(found, numberWord(command.arg(1))) <= within,
                  command.arg(1) + " degrees within " + formatNumber(within),
                  formatMeasure(found) + " degrees");
       }},
      {"expect-layer",
       [](ScenarioRunner& r, const ScenarioCommand& command) {
         GameObject& object = r.objectAt(command.arg(0));
         const LayerNames& layers = r.host_->scene().layers();
         const int wanted = layers.layerOf(command.arg(1));
         // A negative number means the name is unknown. Without this stop the check would report
         // every object as being on the wrong layer and hide the misspelt name.
         if (wanted < 0) throw ScenarioScriptError("no layer is named " + inQuotes(command.arg(1)));
         // The first object of the subtree, depth first, that is on another layer.
         const GameObject* stray = nullptr;
         std::vector<const GameObject*> pending{&object};
         // Walks the tree with its own stack and ends at the first object on a wrong layer; the
         // root itself is tested as well.
         while (!pending.empty() && !stray) {
           const GameObject* next = pending.back();
           pending.pop_back();
           if (next->layer() != wanted) stray = next;
           // Children are pushed last to first so that the first child is popped first. Testing
           // before the decrement lets the unsigned counter end at 0, and an object without
           // children adds nothing.
           for (std::size_t i = next->childCount(); i-- > 0;)
             pending.push_back(&next->child(i));
         }
         const auto layerName = [&](int layer) {
           // A layer may have no name, and then its number is shown.
           return layers.name(layer).empty() ? "layer " + std::to_string(layer)
                                             : inQuotes(layers.name(layer));
         };
         r.report(command, !stray, "every object on " + inQuotes(command.arg(1)),
                  stray ? stray->name() + " on " + layerName(stray->layer()) : "it");
       }},
  };
  return handlers;
}

}  // namespace habitaro
