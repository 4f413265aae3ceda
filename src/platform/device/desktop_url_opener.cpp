/*
 * Starts the handler program once per URL and keeps the process ids in running_ until their exit
 * has been collected without blocking. Only the newest child decides lastState_; older ones are
 * merely reaped so that they do not stay behind as zombies.
 */
#include "platform/device/desktop_url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/device/url_policy.h"

extern char** environ;

namespace habitaro {

DesktopUrlOpener::~DesktopUrlOpener() {
  collectExited();
}

bool DesktopUrlOpener::open(std::string_view url) {
  collectExited();
  // Stored before the policy check, so a refused URL is still reported by lastUrl(), with the
  // state Failed.
  last_ = std::string(url);
  lastChild_ = 0;
  lastState_ = UrlOpenState::Failed;
  if (!mayOpenUrl(url, log_)) return false;
  // posix_spawnp takes its arguments as mutable char pointers, hence the local copies.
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
  lastChild_ = child;
  lastState_ = UrlOpenState::Opening;
  return true;
}

UrlOpenState DesktopUrlOpener::lastState() {
  if (lastState_ == UrlOpenState::Opening) collectExited();
  return lastState_;
}

void DesktopUrlOpener::collectExited() {
  std::erase_if(running_, [this](pid_t child) {
    int status = 0;
    const pid_t done = waitpid(child, &status, WNOHANG);
    // waitpid returns 0 for a child still running, which stays in the list for the next call.
    const bool gone = done == child || (done < 0 && errno == ECHILD);
    // A child reaped elsewhere leaves no status: its URL counts as not opened.
    if (gone && child == lastChild_) settleLast(done == child ? status : -1);
    return gone;
  });
}

// A status of -1 means that the child's exit status could not be had.
void DesktopUrlOpener::settleLast(int waitStatus) {
  lastChild_ = 0;
  if (waitStatus != -1 && WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) {
    lastState_ = UrlOpenState::Opened;
    return;
  }
  lastState_ = UrlOpenState::Failed;
  std::string how = "ended unseen";
  if (waitStatus != -1 && WIFEXITED(waitStatus)) {
    how = "exited with status " + std::to_string(WEXITSTATUS(waitStatus));
  } else if (waitStatus != -1 && WIFSIGNALED(waitStatus)) {
    how = "was ended by signal " + std::to_string(WTERMSIG(waitStatus));
  }
  log_->warning(program_ + " could not open " + last_ + ": it " + how);
}

}  // namespace habitaro
