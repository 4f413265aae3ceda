#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main/app_host.h"
#include "main/object_path.h"
#include "main/scene_input.h"
#include "platform/http/http_client.h"
#include "platform/preferences.h"
#include "platform/ui/input_field.h"
#include "shell/toast_message.h"
#include "shell/ui_manager.h"

namespace habitaro::testing {

// The whole app on a stepped clock (1/60 s frames) with a fresh data folder.
class AppFixture : public ::testing::Test {
 protected:
  void launch(PlatformFlavour platform = PlatformFlavour::Android) {
    AppLaunch settings = launchSettings();
    settings.platform = platform;
    launch(settings);
  }
  // The launch the fixture would make, to be changed before launch(settings).
  AppLaunch launchSettings() {
    AppLaunch settings;
    settings.dataDir = data_.path();
    return settings;
  }
  void launch(const AppLaunch& settings) {
    host_ = std::make_unique<AppHost>(settings);
    scene().runFrame();
  }
  // The fixture's launch with the backend at `endpoint`.
  void launchAgainst(const std::string& endpoint) {
    AppLaunch settings = launchSettings();
    settings.settings.endpoint = endpoint;
    launch(settings);
  }
  MyApi& api() { return *host_->app().myApi; }

  // Runs frames, waiting on the network between them, until `done` holds; false after
  // `seconds` of real time.
  bool runUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      scene().http().waitForActivity(5);
      scene().runFrame();
    }
    return true;
  }
  // Runs frames until no request is in flight and no picture is being decoded or cached, then
  // one more.
  bool settle(double seconds = 10.0) {
    const bool settled = runUntil(
        [&] {
          const MyApi* pictures = host_->app().myApi.get();
          return scene().http().inFlight() == 0 && !(pictures && pictures->picturesBusy());
        },
        seconds);
    scene().runFrame();
    return settled;
  }

  Scene& scene() { return host_->scene(); }
  UIManager& ui() { return *host_->app().uiManager; }
  GameObject& object(const std::string& path) {
    std::string error;
    GameObject* found = resolveObjectPath(scene(), path, &error);
    if (!found) throw std::runtime_error(error);
    return *found;
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i)
      scene().runFrame();
  }
  void tap(const std::string& path) { ASSERT_TRUE(tapObject(scene(), object(path))); }
  // Puts `text` into the input field at `path`, as typing it would leave it.
  void type(const std::string& path, const std::string& text) {
    object(path).getComponent<InputField>()->setText(text);
  }

  // The text a toast overlay (ui().ToastMessageUI or GreenToastMessageUI) shows, `hidden` while
  // its message is not shown.
  std::string toastText(GameObject& overlay, const char* hidden = "") {
    auto& toast = *overlay.getComponent<ToastMessage>();
    return toast.messageObj->activeInHierarchy() ? toast.txt->text : hidden;
  }
  bool loading() { return ui().LoadingPageUI->activeSelf(); }
  // A stored preference, "none" when there is none.
  std::string preference(const std::string& key) {
    return scene().preferences().getString(key, "none");
  }

  std::vector<std::string> history() {
    std::vector<std::string> names;
    for (const auto& page : ui().PagesTracker)
      names.push_back(page ? page->name() : "none");
    return names;
  }
  std::string activePage() {
    return ui().ActivePageTracker ? ui().ActivePageTracker->name() : "none";
  }
  std::vector<std::string> shownPages() {
    std::vector<std::string> names;
    GameObject& holder = *ui().UIPagesHolder;
    for (std::size_t i = 0; i < holder.childCount(); ++i) {
      if (holder.child(i).activeSelf()) names.push_back(holder.child(i).name());
    }
    return names;
  }
  std::vector<std::string> logTexts() {
    std::vector<std::string> texts;
    for (const auto& entry : host_->memoryLog().entries())
      texts.push_back(entry.text);
    return texts;
  }

  TemporaryDirectory data_;
  std::unique_ptr<AppHost> host_;
};

}  // namespace habitaro::testing
