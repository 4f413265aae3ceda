#pragma once

// Owning handles for libcurl objects, so that every exit path releases them.

#include <curl/curl.h>

#include <memory>

namespace habitaro {

struct CurlEasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CurlHeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using CurlEasyHandle = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMultiHandle = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlHeaderList = std::unique_ptr<curl_slist, CurlHeaderListDeleter>;

// Runs libcurl's process-wide set-up the first time it is called (from any thread); every later
// call returns at once. Throws std::runtime_error when libcurl cannot be set up.
void initialiseCurlOnce();

}  // namespace habitaro
