#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests of HTTP clients. It serves routes the test
// registers, can end a response in the ways real networks do (cut, reset, stalled, paced), and
// records what it received. It runs on background threads; every accessor may be called from the
// test's thread while it serves.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_client.h"

namespace habitaro::testing {

struct TestHttpRequest {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // the target without its query
  std::vector<HttpHeader> headers;
  std::string body;            // read by Content-Length
  std::size_t connection = 0;  // which accepted connection carried it, counted from 1

  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

// How a response leaves the server.
enum class TestHttpEnding : std::uint8_t {
  Complete,  // all of it; the connection then waits for the next request
  Close,     // `bodyBytesSent` bytes of the body, then the socket is closed
  Reset,     // `bodyBytesSent` bytes of the body, then a TCP reset
  Stall,     // `bodyBytesSent` bytes of the body, then nothing until the server stops
  Drop,      // no answer at all: the socket is closed, as a server ending a kept-alive connection
};

struct TestHttpResponse {
  int status = 200;
  // Content-Length (the whole body's) is added unless given here or the body is chunked.
  std::vector<HttpHeader> headers;
  std::string body;
  bool chunked = false;  // sent with Transfer-Encoding: chunked
  TestHttpEnding ending = TestHttpEnding::Complete;
  // For endings other than Complete: how many bytes of the body (as on the wire, chunk framing
  // included) go out first.
  std::size_t bodyBytesSent = 0;
  // When set, the body goes out in pieces of this many bytes with `pieceInterval` between them.
  std::size_t pieceBytes = 0;
  std::chrono::milliseconds pieceInterval{0};

  static TestHttpResponse text(int status, std::string body);
  // `location` is sent as is: a path, a full URL, any scheme.
  static TestHttpResponse redirect(std::string location, int status = 302);
  // Announces all of `body` but sends only `bytesSent` of it, then ends as `ending`.
  static TestHttpResponse cut(std::string body, std::size_t bytesSent, TestHttpEnding ending);
  // A chunked body of `bytes` bytes, without Content-Length.
  static TestHttpResponse chunkedOfSize(std::size_t bytes);
};

using TestHttpHandler = std::function<TestHttpResponse(const TestHttpRequest&)>;

class TestHttpServer {
 public:
  // Listening on an ephemeral port when it returns. Throws std::system_error when it cannot.
  TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;
  // Stops at once, stalled and paced responses included, and joins every thread.
  ~TestHttpServer();

  // Requests for `path` (the target without query, any method) get the handler's response; a path
  // without a route gets 404. A handler runs on a connection's thread, one call per request.
  void route(std::string path, TestHttpHandler handler);
  void route(std::string path, TestHttpResponse response);

  std::uint16_t port() const;
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(std::string_view path) const;

  // Every request received so far, in arrival order.
  std::vector<TestHttpRequest> requests() const;
  std::size_t requestCount() const;
  std::size_t connectionsAccepted() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// A port on 127.0.0.1 that nothing listens on (bound, read and closed again), for refused
// connections.
std::uint16_t closedPort();

}  // namespace habitaro::testing
