/*
 * Checks a link's scheme first, then its bytes, then mail header fields, and reports the first
 * rule it breaks.
 */
#include "platform/device/url_policy.h"

#include "platform/log.h"

namespace habitaro {

std::optional<std::string> urlRefusal(std::string_view url) {
  const bool mail = url.starts_with("mailto:");
  if (!mail && !url.starts_with("tel:")) return "only mailto: and tel: links are opened";
  for (const char byte : url) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without the cast.
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code == 0x7F) return "the link holds a control character";
  }
  if (mail && url.find('?') != std::string_view::npos) {
    return "a mailto: link may not carry header fields";
  }
  return std::nullopt;
}

bool mayOpenUrl(std::string_view url, Log* log) {
  const std::optional<std::string> refusal = urlRefusal(url);
  if (!refusal) return true;
  if (log != nullptr) log->warning("URL not opened (" + *refusal + "): " + std::string(url));
  return false;
}

}  // namespace habitaro
