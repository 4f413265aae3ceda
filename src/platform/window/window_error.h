#pragma once

#include <stdexcept>

namespace habitaro {

// No display to show a window on, or no window or GL context could be made there. The message
// names what SDL reported.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace habitaro
