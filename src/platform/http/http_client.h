#pragma once

// HTTP for the app: requests are started from the main thread, make progress when the client is
// polled once a frame, and are awaited by routines. No thread of our own is involved.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/routine.h"

namespace habitaro {

// How a request ended. A body that arrived with a status of 400 or more is an HttpError (the body
// is kept); everything that produced no complete response (refused connection, unknown host,
// time-out, reset, refused scheme, oversized body, TLS failure) is a ConnectionFailed. A request
// its sender called off with HttpClient::cancel is Cancelled: nothing failed, nothing arrived.
enum class HttpOutcome : std::uint8_t { Pending, Success, ConnectionFailed, HttpError, Cancelled };

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::Pending;
  long status = 0;    // the last response's HTTP status, 0 when none arrived
  std::string error;  // why it failed, for the log; empty on success
  std::vector<std::uint8_t> body;

  bool succeeded() const { return outcome == HttpOutcome::Success; }
  // True when a complete response arrived, whatever its status.
  bool responded() const {
    return outcome == HttpOutcome::Success || outcome == HttpOutcome::HttpError;
  }
  std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

struct HttpHeader {
  std::string name;
  std::string value;
};

// Which connection a request may go out on.
enum class ConnectionUse : std::uint8_t {
  // A kept-alive connection when one is free. Should the server close it before answering, the
  // request is sent again on a new one: right for reads, wrong for anything that changes data.
  Shared,
  // A connection of its own, closed after the request: the request goes out once, whatever the
  // network does, and a connection dropped without an answer ends as ConnectionFailed.
  Fresh,
};

// A transfer that moves fewer than `bytesPerSecond` (either way) for `seconds` ends as
// ConnectionFailed, so a server that drips its answer cannot hold a request for ever.
struct LowSpeedLimit {
  long bytesPerSecond = 1;
  long seconds = 120;
};

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;  // sent for POST
  // A response body larger than this ends the request as ConnectionFailed.
  std::size_t maxResponseBytes = std::size_t{64} << 20;
  ConnectionUse connection = ConnectionUse::Shared;
  // Above 0: at most this many requests that carry a limit run at once to the URL's host (scheme,
  // host and port); the others wait, in the order they were sent, and count as in flight. Requests
  // without a limit never wait behind them.
  std::size_t maxRunningPerHost = 0;
  // Besides the client's stall time; none: the stall time alone.
  std::optional<LowSpeedLimit> lowSpeed;
};

// Limits every request of a client shares. A transfer that is still receiving is never cut.
struct HttpSettings {
  double connectTimeoutSeconds = 30.0;  // a connection attempt that takes longer fails
  double stallTimeoutSeconds = 120.0;   // a transfer that receives nothing this long fails
  long maxRedirects = 10;
};

// One request in flight, shared by the client and whoever awaits it.
class HttpTransfer : public std::enable_shared_from_this<HttpTransfer> {
 public:
  explicit HttpTransfer(HttpRequest request) : request_(std::move(request)) {}

  const HttpRequest& request() const { return request_; }
  bool done() const { return result_.outcome != HttpOutcome::Pending; }
  // Download progress 0..1; 0 while the size is unknown, 1 once done.
  float progress() const { return progress_; }
  const HttpResult& result() const { return result_; }
  HttpResult takeResult() { return std::move(result_); }

  // `co_await transfer->finished()` in a routine resumes in the first frame after it is done.
  // The awaiter keeps the transfer alive while it waits.
  ConditionAwaiter finished() {
    return waitUntil([self = shared_from_this()] { return self->done(); });
  }

  // For clients.
  void setProgress(float progress) { progress_ = progress; }
  void finish(HttpResult result) {
    progress_ = 1.0f;
    result_ = std::move(result);
  }

 private:
  HttpRequest request_;
  HttpResult result_;
  float progress_ = 0.0f;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Starts a request; it makes progress during poll(). The client keeps it until it is done.
  // A URL whose scheme is not http or https ends as ConnectionFailed at the next poll.
  virtual std::shared_ptr<HttpTransfer> send(HttpRequest request) = 0;
  // Calls off a transfer of this client that is not done yet: it stops at once (its connection is
  // dropped, whatever arrived is thrown away) and is done as Cancelled, with the error
  // "cancelled". A transfer that is done, or that this client never sent, is left as it is.
  virtual void cancel(HttpTransfer& transfer) = 0;
  // Drives every transfer without blocking; called once a frame before routines resume.
  virtual void poll() = 0;
  // Blocks up to `milliseconds` until a transfer has something to do (for waits between frames
  // in headless runs); returns at once when nothing is in flight.
  virtual void waitForActivity(int milliseconds) = 0;
  virtual std::size_t inFlight() const = 0;
};

}  // namespace habitaro
