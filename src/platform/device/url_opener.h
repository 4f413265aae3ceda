#pragma once

#include <string>
#include <string_view>

namespace habitaro {

// Hands a URL to the device (the mail app for mailto:, the dialler for tel:).
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when the URL was refused or could not be handed over.
  virtual bool open(std::string_view url) = 0;
  // The last URL handed to open(), refused or not; empty before the first.
  virtual const std::string& lastUrl() const = 0;
};

}  // namespace habitaro
