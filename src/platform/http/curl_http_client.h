#pragma once

// The app's HTTP client on libcurl's multi interface. Everything happens on the calling (main)
// thread: send() hands a transfer to the multi handle, poll() drives all of them a step without
// blocking and finishes those that ended. One multi handle lives as long as the client, so
// connections to the same host are reused across requests.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/http/curl_handles.h"
#include "platform/http/http_client.h"

namespace habitaro {

class CurlHttpClient final : public HttpClient {
 public:
  // Throws std::runtime_error when libcurl cannot be set up.
  explicit CurlHttpClient(HttpSettings settings = {});
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;
  // Transfers still in flight end as ConnectionFailed "cancelled".
  ~CurlHttpClient() override;

  std::shared_ptr<HttpTransfer> send(HttpRequest request) override;
  void cancel(HttpTransfer& transfer) override;
  void poll() override;
  void waitForActivity(int milliseconds) override;
  std::size_t inFlight() const override;

 private:
  struct ActiveTransfer;
  struct RefusedTransfer {
    std::shared_ptr<HttpTransfer> transfer;
    std::string error;
  };

  // Hands the transfer to libcurl, or to refused_ when it cannot start.
  void start(std::shared_ptr<HttpTransfer> transfer, std::string hostKey);
  // Starts the waiting transfers of hosts that have room again.
  void startWaiting();
  CurlEasyHandle takeEasyHandle();
  void returnEasyHandle(CurlEasyHandle easy);
  // Empty when every option took; otherwise why the transfer cannot start.
  std::string configure(ActiveTransfer& active);
  void finishRefused();
  // Ends, as ConnectionFailed, every transfer that moved no byte for the stall time.
  void endStalledTransfers();
  void complete(CURL* easy, CURLcode code);
  // A running transfer gives back its place in its host's limit and lets a waiting one start.
  void releaseHostSlot(const std::string& hostKey);

  HttpSettings settings_;
  // Declared first so that it goes last: easy handles are removed from it before it is cleaned up.
  CurlMultiHandle multi_;
  std::vector<CurlEasyHandle> idleHandles_;
  std::unordered_map<CURL*, std::unique_ptr<ActiveTransfer>> active_;
  std::vector<RefusedTransfer> refused_;
  // Transfers held back by their per-host limit, oldest first, and how many run per host.
  std::deque<std::shared_ptr<HttpTransfer>> waiting_;
  std::unordered_map<std::string, std::size_t> runningPerHost_;
};

}  // namespace habitaro
