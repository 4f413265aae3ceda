#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/device/url_opener.h"
#include "platform/log.h"

namespace habitaro {

// Opens links with the desktop's default handler: `program` (xdg-open) is started directly with
// the URL as its one argument, through the program search path and without a shell, so no
// character of the URL is ever interpreted. URLs that urlRefusal() refuses are logged and not
// opened. The program's exit is collected on later calls and at destruction, never waited for;
// the exit status of the last one tells whether its URL was opened (xdg-open exits non-zero when
// the desktop has no program for the link).
class DesktopUrlOpener final : public UrlOpener {
 public:
  explicit DesktopUrlOpener(Log& log, std::string program = "xdg-open")
      : log_(&log), program_(std::move(program)) {}
  DesktopUrlOpener(const DesktopUrlOpener&) = delete;
  DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;
  ~DesktopUrlOpener() override;

  bool open(std::string_view url) override;
  const std::string& lastUrl() const override { return last_; }
  UrlOpenState lastState() override;

 private:
  void collectExited();
  void settleLast(int waitStatus);

  Log* log_;
  std::string program_;
  std::string last_;
  UrlOpenState lastState_ = UrlOpenState::None;
  pid_t lastChild_ = 0;
  std::vector<pid_t> running_;
};

}  // namespace habitaro
