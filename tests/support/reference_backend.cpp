/*
 * Runs the project's server as a Node child process for the life of one object, with its database,
 * data, request log and error log under a temporary folder. The constructor returns once the child
 * has printed its endpoint line on standard output; a failed start ends in an exception that
 * carries what the child said. From then on the two sides share just the endpoint text and the
 * request log, which is read afresh at each call for the requests. The destructor asks the child
 * to end, then forces it.
 */
#include "support/reference_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "platform/atomic_file.h"

// POSIX leaves this declaration to the program; passing it on gives the child the test's own
// environment.
extern char** environ;

namespace habitaro::testing {
namespace {

constexpr std::string_view kEndpointLine = "endpoint: ";

// Reads the child's output until the endpoint line arrives, the pipe closes or time runs out.
std::string readEndpoint(int fd, std::string& output) {
  // Reading gives up 30 seconds after the start, whatever has been printed by then.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{fd, POLLIN, 0};
    // The 100 ms limit brings the loop back to its deadline while the server is silent; an
    // interrupted poll is simply tried again.
    if (poll(&waiting, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // End of file means the child closed its output, usually by exiting, so there is no point in
    // waiting out the deadline.
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
    // A read may end anywhere in a line, so the search covers all output so far, and the result
    // waits for the newline: a half-arrived port number would otherwise pass for a whole one.
    const std::size_t at = output.find(kEndpointLine);
    if (at != std::string::npos) {
      const std::size_t end = output.find('\n', at);
      if (end != std::string::npos) {
        return output.substr(at + kEndpointLine.size(), end - at - kEndpointLine.size());
      }
    }
  }
  return {};
}

}  // namespace

ReferenceBackend::ReferenceBackend() {
  const std::filesystem::path server = std::filesystem::path(HABITARO_SOURCE_DIR) / "server";
  requestLog_ = folder_.path() / "requests.jsonl";
  const std::filesystem::path data = folder_.path() / "data";
  outbox_ = data / "outbox";
  const std::filesystem::path serverLog = folder_.path() / "server.log";
  // Port 0 lets the system pick a free port, so servers of parallel tests do not collide; the port
  // picked comes back in the endpoint line.
  const std::vector<std::string> args = {HABITARO_NODE,
                                         (server / "main.js").string(),
                                         "--port",
                                         "0",
                                         "--fresh",
                                         "--db",
                                         (folder_.path() / "habitaro.sqlite").string(),
                                         "--data",
                                         data.string(),
                                         "--request-log",
                                         requestLog_.string()};
  // The pointers borrow the strings of `args`, which must stay unchanged until the spawn; the list
  // ends with a null pointer.
  std::vector<char*> argv;
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("cannot make a pipe for the backend");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  // What the server says of its own failures goes to its error stream: kept for the message below.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, serverLog.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // No PATH search happens here, so HABITARO_NODE has to be a path. Failure is the returned error
  // number, not errno.
  const int spawned = posix_spawn(&pid_, HABITARO_NODE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy of the write end open, the pipe would never report end of file and a
  // server that died early would cost the full 30 seconds.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start node for the reference backend (is Node.js installed?)");
  }
  std::string output;
  // The read end stays open for the server's life: a closed pipe would end it on its next line.
  stdoutFd_ = pipeFds[0];
  endpoint_ = readEndpoint(stdoutFd_, output);
  // The destructor does not run when a constructor throws, so the child is killed and reaped here.
  // The log is read after that, when the child can write no more.
  if (endpoint_.empty()) {
    close(stdoutFd_);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    const auto errors = readWholeFile(serverLog);
    throw std::runtime_error("the reference backend did not start (run scripts/install-deps): " +
                             output + (errors ? std::string(errors->begin(), errors->end()) : ""));
  }
}

ReferenceBackend::~ReferenceBackend() {
  // A pid of 0 or -1 would make kill() signal a whole group of processes.
  if (pid_ <= 0) return;
  close(stdoutFd_);
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Zero means the child still runs. It gets five seconds to end by itself, checked every 10 ms,
  // then is killed and reaped so that no zombie stays.
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    usleep(10'000);
  }
}

std::string ReferenceBackend::base() const {
  const std::size_t path = endpoint_.find('/', endpoint_.find("//") + 2);
  return endpoint_.substr(0, path);
}

std::vector<JsonValue> ReferenceBackend::requests() const {
  std::vector<JsonValue> lines;
  // A log that does not exist yet reads as no requests.
  std::ifstream file(requestLog_);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty()) lines.push_back(JsonValue::parse(line));
  }
  return lines;
}

}  // namespace habitaro::testing
