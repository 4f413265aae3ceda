#pragma once

#include <string>
#include <string_view>

namespace habitaro {

// What became of the URL last handed to a UrlOpener.
enum class UrlOpenState {
  None,     // nothing was handed over yet
  Opening,  // handed over; the device has not said yet whether it could open it
  Opened,
  Failed,  // refused, not handed over, or the device could not open it
};

// Hands a URL to the device (the mail app for mailto:, the dialler for tel:).
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when the URL was refused or could not be handed over. True does not mean opened: a
  // desktop learns that later (lastState()).
  virtual bool open(std::string_view url) = 0;
  // The last URL handed to open(), refused or not; empty before the first.
  virtual const std::string& lastUrl() const = 0;
  // Asks the device, without waiting, what became of lastUrl().
  virtual UrlOpenState lastState() = 0;
};

}  // namespace habitaro
