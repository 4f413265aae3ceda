#pragma once

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "main/app_host.h"
#include "main/app_options.h"
#include "main/scenario_script.h"
#include "platform/render/headless_renderer.h"

#include <glm/vec2.hpp>

namespace habitaro {

// Drives the real app frame by frame through a scenario script and checks what it shows.
// Exit codes: 0 every check held, 1 a check failed, 2 the script itself is wrong.
class ScenarioRunner {
 public:
  static constexpr int kPassed = 0;
  static constexpr int kFailed = 1;
  static constexpr int kScriptError = 2;

  ScenarioRunner(const AppOptions& options, std::ostream& out);
  ~ScenarioRunner();

  int run(const ScenarioScript& script);
  // Runs right after `launch` has built the app, before its first frame (tests start requests
  // here that no page sends yet).
  void setLaunchHook(std::function<void(AppHost&)> hook) { launchHook_ = std::move(hook); }
  // The app once launched (tests look inside it after a run).
  AppHost* host() { return host_.get(); }

  // What a command does, by its name: one table for every command (scenario_handlers.cpp).
  using Handler = void (*)(ScenarioRunner& runner, const ScenarioCommand& command);
  static const std::map<std::string, Handler, std::less<>>& commandHandlers();

 private:
  void execute(const ScenarioCommand& command);
  void setUpLocation(const ScenarioCommand& command);
  void report(const ScenarioCommand& command, bool held, const std::string& expected,
              const std::string& found);
  void runFrames(long long count);
  // One frame that takes no frame time.
  void runStillFrame();
  // expect-progress VALUE [TOL] / hidden: the loading overlay's progress bar as the user sees it.
  void checkProgress(const ScenarioCommand& command);
  // expect-toast, expect-green-toast and their expect-no- forms.
  void checkToast(const ScenarioCommand& command, bool green, bool absent);
  // expect-planes shown|hidden: the plane manager's state and every plane visual with it.
  void checkPlanes(const ScenarioCommand& command);
  // glide SECONDS ID X Y...: the touches move together, one step a frame.
  void glide(const ScenarioCommand& command);
  void waitForNetwork(const ScenarioCommand& command, double limitSeconds);
  // Draws the current frame and writes it as PNG; the renderer is made on first use, so scripts
  // without screenshots need no GPU context at all.
  void writeScreenshot(const std::filesystem::path& file);
  GameObject& objectAt(const std::string& path);
  std::string pickedFile(const std::string& file) const;
  UIManager& shell();

  AppOptions options_;
  std::ostream* out_;
  AppLaunch launch_;
  std::unique_ptr<TemporaryDirectory> temporaryData_;
  std::unique_ptr<AppHost> host_;
  std::unique_ptr<HeadlessRenderer> renderer_;
  int tapShots_ = 0;
  // Where each touch the script holds down is, by id: glide starts from there.
  std::map<int, glm::vec2> heldTouches_;
  // The frame count at which each held touch went down: until a frame has run, the app has not
  // seen the press.
  std::map<int, std::uint64_t> pressFrames_;
  std::function<void(AppHost&)> launchHook_;
  std::size_t logCursor_ = 0;
  int passed_ = 0;
  int failed_ = 0;
};

// Reads and runs the script file; prints parse errors, failed checks and a closing count.
int runScenarioFile(const AppOptions& options, std::ostream& out);

}  // namespace habitaro
