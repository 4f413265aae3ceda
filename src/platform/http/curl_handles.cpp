#include "platform/http/curl_handles.h"

#include <stdexcept>
#include <string>

namespace habitaro {

void initialiseCurlOnce() {
  // curl_global_init must run once per process before any handle exists and is not thread-safe
  // itself. It is libcurl's own process-wide state, so the one-time initialisation of a
  // function-local static (which C++ guarantees even when threads race) is the fitting guard.
  // It is never undone: curl_global_cleanup at exit could run while another static still holds a
  // handle.
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (result != CURLE_OK) {
    throw std::runtime_error(std::string("libcurl set-up failed: ") + curl_easy_strerror(result));
  }
}

}  // namespace habitaro
