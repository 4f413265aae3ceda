#include "platform/http/request_refusal.h"

#include <algorithm>

#include "platform/text/ascii.h"

namespace habitaro {
namespace {

bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// A header name is an HTTP token: visible ASCII without separators.
bool isHeaderName(std::string_view name) {
  constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7f && kSeparators.find(c) == std::string_view::npos;
  });
}

// CR, LF or NUL in a value would end the header line early and start a line of the sender's
// choosing.
bool isHeaderValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The scheme of `url` as written ("HTTPS" stays upper case), or empty when it has none.
std::string_view urlScheme(std::string_view url) {
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) followed by ":"
  if (url.empty() || !isAsciiAlpha(url.front())) return {};
  for (std::size_t i = 1; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') return url.substr(0, i);
    if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

}  // namespace

std::optional<std::string> requestRefusal(const HttpRequest& request) {
  const std::string_view scheme = urlScheme(request.url);
  if (scheme.empty()) return "refused URL without a scheme: only http and https are allowed";
  if (!equalsIgnoringAsciiCase(scheme, "http") && !equalsIgnoringAsciiCase(scheme, "https")) {
    return "refused scheme \"" + std::string(scheme) + "\": only http and https are allowed";
  }
  if (request.method != "GET" && request.method != "POST") {
    return "refused method: only GET and POST are sent";
  }
  for (const HttpHeader& header : request.headers) {
    if (!isHeaderName(header.name)) return std::string("refused a header with an invalid name");
    if (!isHeaderValue(header.value)) {
      return "refused header \"" + header.name + "\": its value holds a line break or NUL";
    }
  }
  return std::nullopt;
}

}  // namespace habitaro
