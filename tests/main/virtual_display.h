#pragma once

// An X server of its own for a test (Xvfb), on a display number it finds free itself
// (-displayfd), killed when the object goes and, should the test process die first, by the kernel
// (the parent-death signal).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace habitaro::window_test {

// The Xvfb executable on PATH, if there is one.
inline std::optional<std::filesystem::path> findXvfb() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / "Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

class VirtualDisplay {
 public:
  // Starts `xvfb` with one screen of 1280x1024 at `depth` bits and waits (up to `timeout`: a
  // loaded machine takes its time) for the display number it chose. started() says whether it
  // came up; error() why not.
  VirtualDisplay(const std::filesystem::path& xvfb, int depth,
                 std::chrono::seconds timeout = std::chrono::seconds(60)) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
      error_ = "no pipe for the display number";
      return;
    }
    const std::string program = xvfb.string();
    const std::string screen = "1280x1024x" + std::to_string(depth);
    const std::string displayFd = std::to_string(pipeEnds[1]);
    std::vector<const char*> argv{
        program.c_str(), "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(),
        "-nolisten",     "tcp",        "-noreset",        nullptr};
    const pid_t parent = getpid();
    pid_t child = fork();
    if (child == 0) {
      // Only async-signal-safe calls until exec. The server goes with the test process.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      fcntl(pipeEnds[1], F_SETFD, 0);  // the write end stays open in the server
      const int devNull = open("/dev/null", O_WRONLY);
      if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
      }
      execv(program.c_str(), const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(pipeEnds[1]);
    if (child < 0) {
      close(pipeEnds[0]);
      error_ = "cannot start " + program;
      return;
    }
    pid_ = child;
    // The server writes the number and a newline once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (number.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        error_ =
            program + " gave no display number within " + std::to_string(timeout.count()) + " s";
        break;
      }
      pollfd readable{pipeEnds[0], POLLIN, 0};
      if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[32];
      const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
      if (got <= 0) {
        error_ = program + " ended before it gave a display number";
        break;
      }
      number.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    if (error_.empty()) name_ = ":" + number.substr(0, number.find('\n'));
  }

  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // A server that does not end within 10 s is killed outright.
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  bool started() const { return !name_.empty(); }
  const std::string& error() const { return error_; }
  // What DISPLAY is set to, e.g. ":3".
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string error_;
};

}  // namespace habitaro::window_test
