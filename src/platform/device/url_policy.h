#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace habitaro {

class Log;

// Which URLs the app may hand to the device: only "mailto:" and "tel:" links (the store page's
// mail and phone buttons). Refused as well: control characters, and a "mailto:" link with header
// fields after "?", since some mail programs take fields such as attach= from the link and would
// let a store's record add local files to a mail.
//
// The reason a URL is refused, or nullopt when it may be opened.
std::optional<std::string> urlRefusal(std::string_view url);

// True when `url` may be opened. A refused URL is logged to `log` (when there is one) as a
// warning that names it and says why.
bool mayOpenUrl(std::string_view url, Log* log);

}  // namespace habitaro
