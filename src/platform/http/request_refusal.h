#pragma once

// Requests the client refuses before any byte goes out: a URL whose scheme is not http or https,
// a method other than GET and POST, a header that could smuggle further lines into the request.

#include <optional>
#include <string>
#include <string_view>

#include "platform/http/http_client.h"

namespace habitaro {

// Why `request` must not be sent, or nothing when it may. The text never repeats a header value
// (it may be a token).
std::optional<std::string> requestRefusal(const HttpRequest& request);

}  // namespace habitaro
