#include "platform/device/desktop_url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "platform/device/url_policy.h"

extern char** environ;

namespace habitaro {

DesktopUrlOpener::~DesktopUrlOpener() {
  collectExited();
}

bool DesktopUrlOpener::open(std::string_view url) {
  collectExited();
  last_ = std::string(url);
  if (!mayOpenUrl(url, log_)) return false;
  std::string program = program_;
  std::string argument = last_;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int failure = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
  if (failure != 0) {
    log_->error("Could not start " + program_ + " for " + last_ + ": " + std::strerror(failure));
    return false;
  }
  running_.push_back(child);
  return true;
}

void DesktopUrlOpener::collectExited() {
  std::erase_if(running_, [](pid_t child) {
    int status = 0;
    const pid_t done = waitpid(child, &status, WNOHANG);
    return done == child || (done < 0 && errno == ECHILD);
  });
}

}  // namespace habitaro
