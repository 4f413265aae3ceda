/*
 * An HTTP/1.1 server on a loopback port that can also misbehave on request: cut a body short,
 * pause between pieces, reset, stall or drop the connection. The accepting thread starts one
 * thread per connection, which reads a request, records it, looks up a handler by path, runs it
 * and writes the answer, then repeats while the connection may be kept. One mutex guards what
 * these threads and the test share, and is released while handlers run. Handlers are therefore
 * called on connection threads, possibly several at once. Destruction wakes all waits and joins
 * the threads.
 */
#include "support/test_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/file_descriptor.h"
#include "platform/text/ascii.h"

namespace habitaro::testing {
namespace {

// Checked before more is received, so the buffer can exceed it by one read.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kChunkBytes = 16 * 1024;

// To be called straight after the failing system call, before another one can change errno.
[[noreturn]] void throwErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Removes the spaces and tabs HTTP allows around a header's value. The result is a view into the
// caller's text.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The first match wins when a name is repeated. The pointer leads into `headers` and is good until
// that vector changes.
const HttpHeader* findHeader(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const HttpHeader& header : headers) {
    if (equalsIgnoringAsciiCase(header.name, name)) return &header;
  }
  return nullptr;
}

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 307:
      return "Temporary Redirect";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Bound but not listening: the server goes on to listen, while closedPort() relies on that step
// being left out. Port 0 has the system choose a free one.
FileDescriptor loopbackSocket() {
  FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) throwErrno("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throwErrno("bind");
  }
  return socket;
}

// The port chosen by the system is known once the socket is bound; it arrives in network byte
// order.
std::uint16_t portOf(const FileDescriptor& socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throwErrno("getsockname");
  }
  return ntohs(address.sin_port);
}

// A body of 20000 bytes becomes a chunk headed "4000" (16384 in hexadecimal), one headed "e20"
// (3616) and the closing zero chunk. An empty body gives the closing chunk alone.
std::string chunkFramed(std::string_view body) {
  std::string framed;
  char size[32];
  for (std::size_t offset = 0; offset < body.size(); offset += kChunkBytes) {
    const std::string_view chunk = body.substr(offset, kChunkBytes);
    const auto end = std::to_chars(size, size + sizeof size, chunk.size(), 16).ptr;
    framed.append(size, end).append("\r\n").append(chunk).append("\r\n");
  }
  return framed.append("0\r\n\r\n");
}

// The request head: request line and headers; false when it is not HTTP.
bool parseHead(std::string_view head, TestHttpRequest& request) {
  // `head` comes without the blank line that ended it, so its last line has no line break; hence
  // the checks for npos below.
  const auto lineEnd = head.find("\r\n");
  const std::string_view requestLine = head.substr(0, lineEnd);
  const auto firstSpace = requestLine.find(' ');
  const auto secondSpace = requestLine.find(' ', firstSpace + 1);
  // The second search is harmless when the first found nothing: npos + 1 wraps to 0 and it fails
  // as well.
  if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos) return false;
  request.method = requestLine.substr(0, firstSpace);
  request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  // "GET /a?b=1 HTTP/1.1" gives the target "/a?b=1" and the path "/a"; routes are matched against
  // the path.
  request.path = request.target.substr(0, request.target.find('?'));

  std::string_view rest = lineEnd == std::string_view::npos ? "" : head.substr(lineEnd + 2);
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? "" : rest.substr(end + 2);
    // Split at the first colon, so a value may contain more of them, as in "Host: localhost:80".
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    request.headers.push_back(
        {std::string(line.substr(0, colon)), std::string(trimmed(line.substr(colon + 1)))});
  }
  return true;
}

}  // namespace

std::optional<std::string> TestHttpRequest::header(std::string_view name) const {
  const HttpHeader* found = findHeader(headers, name);
  if (found == nullptr) return std::nullopt;
  return found->value;
}

TestHttpResponse TestHttpResponse::text(int status, std::string body) {
  TestHttpResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

// The body stays empty, so the answer goes out with a Content-Length of 0.
TestHttpResponse TestHttpResponse::redirect(std::string location, int status) {
  TestHttpResponse response;
  response.status = status;
  response.headers.push_back({"Location", std::move(location)});
  return response;
}

// The header still announces the full body: 100 bytes cut at 40 send "Content-Length: 100" and 40
// bytes. This needs an ending other than Complete, which sends everything and ignores `bytesSent`.
TestHttpResponse TestHttpResponse::cut(std::string body, std::size_t bytesSent,
                                       TestHttpEnding ending) {
  TestHttpResponse response;
  response.body = std::move(body);
  response.bodyBytesSent = bytesSent;
  response.ending = ending;
  return response;
}

TestHttpResponse TestHttpResponse::chunkedOfSize(std::size_t bytes) {
  TestHttpResponse response;
  response.body.assign(bytes, 'c');
  response.chunked = true;
  return response;
}

// Threads: one accepts, one per connection serves it. Every wait polls the stop pipe too; it is
// written once at destruction and never read, so it wakes every waiter at once.
class TestHttpServer::Impl {
 public:
  Impl() {
    listener_ = loopbackSocket();
    // From here on the system queues connections, so a client may connect before the accepting
    // thread runs.
    if (::listen(listener_.get(), 64) != 0) throwErrno("listen");
    port_ = portOf(listener_);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throwErrno("pipe2");
    stopRead_ = FileDescriptor(pipeEnds[0]);
    stopWrite_ = FileDescriptor(pipeEnds[1]);
    // Started last, because the thread uses the listener and the stop pipe at once; if a step
    // above throws, there is no running thread to join.
    acceptor_ = std::thread([this] { acceptConnections(); });
  }

  ~Impl() {
    const char wake = 1;
    while (::write(stopWrite_.get(), &wake, 1) < 0 && errno == EINTR) {
    }
    // Joined before the connections are collected: once it has ended, no further connection thread
    // can be added.
    acceptor_.join();
    std::vector<std::thread> connections;
    {
      // Moved out under the lock but joined without it. A connection thread may still need the
      // mutex to record a request, and joining while holding it would deadlock. A handler that is
      // running has to return before destruction can finish.
      std::lock_guard lock(mutex_);
      connections = std::move(connectionThreads_);
    }
    for (std::thread& thread : connections)
      thread.join();
  }

  void route(std::string path, TestHttpHandler handler) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier handler for the path from the next lookup on; a call under way keeps the
    // copy it has.
    routes_[std::move(path)] = std::move(handler);
  }

  std::uint16_t port() const { return port_; }

  std::vector<TestHttpRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::size_t requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }
  std::size_t connectionsAccepted() const {
    std::lock_guard lock(mutex_);
    return connectionsAccepted_;
  }

 private:
  enum class Wait : std::uint8_t { Ready, Stopped, TimedOut };

  // Waits until `fd` (when not -1) is ready for `events`, the server stops, or `timeoutMs` pass
  // (-1: no limit).
  Wait waitFor(int fd, short events, int timeoutMs) const {
    // The stop pipe takes the first slot. Without a descriptor just that slot is polled, which
    // turns the call into a sleep that stopping can interrupt.
    pollfd fds[2] = {{stopRead_.get(), POLLIN, 0}, {fd, events, 0}};
    const nfds_t count = fd < 0 ? 1 : 2;
    int ready = 0;
    // After a signal the wait begins again with the full timeout.
    while ((ready = ::poll(fds, count, timeoutMs)) < 0 && errno == EINTR) {
    }
    // Stopping wins over a ready descriptor, so a busy connection ends too; a failed poll is
    // treated the same way.
    if (ready < 0 || (fds[0].revents & POLLIN) != 0) return Wait::Stopped;
    // Ready also covers errors and hang-ups on `fd`; the recv, send or accept that follows finds
    // out which.
    return ready == 0 ? Wait::TimedOut : Wait::Ready;
  }

  void acceptConnections() {
    while (waitFor(listener_.get(), POLLIN, -1) == Wait::Ready) {
      // Non-blocking, so that the connection's threads do their waiting in waitFor, where the stop
      // pipe can wake them; a blocking recv could hold up destruction for good.
      FileDescriptor connection(
          ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (connection.get() < 0) continue;
      // Pieces go out as they are written, not held back for the client's delayed ack.
      const int noDelay = 1;
      ::setsockopt(connection.get(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
      std::lock_guard lock(mutex_);
      // Connections are numbered from 1, and the number is stored in their requests, so a test can
      // see which requests shared a connection.
      const std::size_t number = ++connectionsAccepted_;
      // The socket moves into the thread's own function object and is closed when that thread
      // finishes. The thread object stays in the list until the server is destroyed.
      connectionThreads_.emplace_back(
          [this, number, socket = std::move(connection)]() mutable { serve(socket, number); });
    }
  }

  void serve(FileDescriptor& socket, std::size_t number) {
    // Outlives the single request: bytes of a following request that arrived early wait here for
    // the next round.
    std::string received;
    while (auto request = readRequest(socket, received, number)) {
      TestHttpHandler handler;
      {
        std::lock_guard lock(mutex_);
        // Recorded before the handler runs, so once a client has its answer the request is already
        // in the list.
        requests_.push_back(*request);
        if (auto found = routes_.find(request->path); found != routes_.end()) {
          // A copy, so that the call happens outside the lock: a slow handler does not hold up
          // other connections, and a handler may itself add routes or read the requests.
          handler = found->second;
        }
      }
      TestHttpResponse response =
          handler ? respond(handler, *request) : TestHttpResponse::text(404, "no route");
      const auto connectionHeader = request->header("Connection");
      const bool clientCloses =
          connectionHeader && equalsIgnoringAsciiCase(*connectionHeader, "close");
      // Returning closes the socket, either because the response ends the connection or because
      // the client asked for that.
      if (!writeResponse(socket, response) || clientCloses) return;
    }
  }

  static TestHttpResponse respond(const TestHttpHandler& handler, const TestHttpRequest& request) {
    try {
      return handler(request);
    } catch (...) {
      // An exception leaving a thread's function would terminate the whole test process; the
      // client gets a 500 instead.
      return TestHttpResponse::text(500, "the test's handler threw");
    }
  }

  // The next request on the connection; nothing when it closed, broke, sent no HTTP or the
  // server stops. `received` keeps bytes that arrived beyond this request.
  std::optional<TestHttpRequest> readRequest(const FileDescriptor& socket, std::string& received,
                                             std::size_t number) const {
    std::size_t headEnd = std::string::npos;
    // The whole buffer is searched each time, since the blank line may be split between two reads.
    // Bytes left from the request before may already hold a complete head, and then nothing is
    // received.
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos) {
      if (received.size() > kMaxHeadBytes || !receiveMore(socket, received)) return std::nullopt;
    }
    TestHttpRequest request;
    request.connection = number;
    if (!parseHead(std::string_view(received).substr(0, headEnd), request)) return std::nullopt;

    std::size_t bodyLength = 0;
    if (const auto length = request.header("Content-Length")) {
      const auto [end, error] =
          std::from_chars(length->data(), length->data() + length->size(), bodyLength);
      // The entire value must be digits: "12x" or a number too large for size_t ends the
      // connection without an answer.
      if (error != std::errc() || end != length->data() + length->size()) return std::nullopt;
    }
    if (request.header("Transfer-Encoding")) return std::nullopt;  // chunked uploads: not served
    const std::size_t bodyStart = headEnd + 4;
    // The buffer holds at least the head and its blank line here, so the subtraction cannot wrap.
    while (received.size() - bodyStart < bodyLength) {
      if (!receiveMore(socket, received)) return std::nullopt;
    }
    request.body = received.substr(bodyStart, bodyLength);
    // With a 40-byte head and a 10-byte body the body starts at 44 and 54 bytes go; what remains
    // belongs to the next request.
    received.erase(0, bodyStart + bodyLength);
    return request;
  }

  // True means at least one byte was added; false means the peer closed, the connection broke or
  // the server stops. It reads first and waits only when nothing is there.
  bool receiveMore(const FileDescriptor& socket, std::string& received) const {
    char buffer[16 * 1024];
    while (true) {
      const ssize_t count = ::recv(socket.get(), buffer, sizeof buffer, 0);
      if (count > 0) {
        received.append(buffer, static_cast<std::size_t>(count));
        return true;
      }
      if (count == 0) return false;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (waitFor(socket.get(), POLLIN, -1) != Wait::Ready) return false;
    }
  }

  bool sendAll(const FileDescriptor& socket, std::string_view data) const {
    while (!data.empty()) {
      // MSG_NOSIGNAL turns writing to a closed connection into an error; the signal sent otherwise
      // would kill the test process. A send may take part of the data, and the loop goes on with
      // the rest.
      const ssize_t count = ::send(socket.get(), data.data(), data.size(), MSG_NOSIGNAL);
      if (count >= 0) {
        data.remove_prefix(static_cast<std::size_t>(count));
        continue;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (waitFor(socket.get(), POLLOUT, -1) != Wait::Ready) return false;
    }
    return true;
  }

  // True when the connection may carry another request.
  bool writeResponse(const FileDescriptor& socket, const TestHttpResponse& response) const {
    // Closes without sending a single byte, not even the status line.
    if (response.ending == TestHttpEnding::Drop) return false;
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " ";
    head.append(reasonPhrase(response.status)).append("\r\n");
    for (const HttpHeader& header : response.headers) {
      head.append(header.name).append(": ").append(header.value).append("\r\n");
    }
    // A chunked body carries its own end, so no length is added. Otherwise a length set by the
    // handler is kept, even one that does not match the body.
    if (response.chunked) {
      head.append("Transfer-Encoding: chunked\r\n");
    } else if (findHeader(response.headers, "Content-Length") == nullptr) {
      head.append("Content-Length: " + std::to_string(response.body.size()) + "\r\n");
    }
    head.append("\r\n");
    if (!sendAll(socket, head)) return false;

    const std::string wire = response.chunked ? chunkFramed(response.body) : response.body;
    // The limit counts bytes on the wire, so with a chunked body it includes the chunk sizes and
    // line breaks and may fall inside them.
    const std::size_t toSend = response.ending == TestHttpEnding::Complete
                                   ? wire.size()
                                   : std::min(response.bodyBytesSent, wire.size());
    // Zero means one piece. For an empty body the piece is 0 too, but then nothing is to be sent
    // and the loop does not start.
    const std::size_t piece = response.pieceBytes > 0 ? response.pieceBytes : wire.size();
    for (std::size_t offset = 0; offset < toSend; offset += piece) {
      // Ten bytes in pieces of 4 go out as 4, 4 and 2, with a pause before the second and the
      // third. Running into the timeout is the normal case here; any other result means the server
      // stops.
      if (offset > 0 &&
          waitFor(-1, 0, static_cast<int>(response.pieceInterval.count())) != Wait::TimedOut) {
        return false;
      }
      if (!sendAll(socket,
                   std::string_view(wire).substr(offset, std::min(piece, toSend - offset)))) {
        return false;
      }
    }

    switch (response.ending) {
      case TestHttpEnding::Complete:
        return true;
      case TestHttpEnding::Close:
      case TestHttpEnding::Drop:
        return false;
      case TestHttpEnding::Reset: {
        // With a zero linger time, closing sends a reset instead of an orderly end.
        const linger abort{1, 0};
        ::setsockopt(socket.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return false;
      }
      case TestHttpEnding::Stall:
        // Keeps the connection open and silent until the server is destroyed; the client closing
        // its side is not noticed.
        waitFor(-1, 0, -1);
        return false;
    }
    return false;
  }

  // Set in the constructor and unchanged until destruction, so the threads read these without the
  // lock.
  FileDescriptor listener_;
  FileDescriptor stopRead_;
  FileDescriptor stopWrite_;
  std::uint16_t port_ = 0;

  // Guards the four members that follow.
  mutable std::mutex mutex_;
  std::map<std::string, TestHttpHandler, std::less<>> routes_;
  std::vector<TestHttpRequest> requests_;
  std::size_t connectionsAccepted_ = 0;
  std::vector<std::thread> connectionThreads_;

  std::thread acceptor_;  // last: it starts once everything above exists
};

TestHttpServer::TestHttpServer() : impl_(std::make_unique<Impl>()) {}

TestHttpServer::~TestHttpServer() = default;

void TestHttpServer::route(std::string path, TestHttpHandler handler) {
  impl_->route(std::move(path), std::move(handler));
}

// The response is stored in the handler and copied for each request, so the same answer can be
// given any number of times.
void TestHttpServer::route(std::string path, TestHttpResponse response) {
  impl_->route(std::move(path),
               [response = std::move(response)](const TestHttpRequest&) { return response; });
}

std::uint16_t TestHttpServer::port() const {
  return impl_->port();
}

std::string TestHttpServer::url(std::string_view path) const {
  // The path is appended as it is and has to bring its leading slash.
  return "http://127.0.0.1:" + std::to_string(port()) + std::string(path);
}

std::vector<TestHttpRequest> TestHttpServer::requests() const {
  return impl_->requests();
}

std::size_t TestHttpServer::requestCount() const {
  return impl_->requestCount();
}

std::size_t TestHttpServer::connectionsAccepted() const {
  return impl_->connectionsAccepted();
}

std::uint16_t closedPort() {
  // Closing a socket that was bound but never listened leaves the port refusing connections.
  const FileDescriptor socket = loopbackSocket();
  return portOf(socket);
}

}  // namespace habitaro::testing
