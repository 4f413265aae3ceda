#include "platform/http/curl_http_client.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/http/request_refusal.h"
#include "platform/text/ascii.h"

namespace habitaro {
namespace {

// Handles kept for reuse once their transfer ended; more than this many are released.
constexpr std::size_t kIdleHandleLimit = 4;
constexpr const char* kAllowedProtocols = "http,https";

// Sets options one after another and keeps the first failure, so a transfer never starts with an
// option (a protocol restriction, say) silently missing.
class OptionSetter {
 public:
  explicit OptionSetter(CURL* easy) : easy_(easy) {}

  template <class Value>
  void set(CURLoption option, Value value) {
    if (failure_ != CURLE_OK) return;
    failure_ = curl_easy_setopt(easy_, option, value);
  }
  CURLcode failure() const { return failure_; }

 private:
  CURL* easy_;
  CURLcode failure_ = CURLE_OK;
};

long connectTimeoutMilliseconds(const HttpSettings& settings) {
  // Zero would mean libcurl's own default, so the shortest time-out is 1 ms.
  return std::max(1L, std::lround(settings.connectTimeoutSeconds * 1000.0));
}

long stallSeconds(const HttpSettings& settings) {
  // libcurl counts the stall in whole seconds; rounding up never cuts a transfer earlier than
  // asked.
  return std::max(1L, static_cast<long>(std::ceil(settings.stallTimeoutSeconds)));
}

std::string stallError(double seconds) {
  std::ostringstream text;
  text << "stalled: nothing received for " << seconds << " s";
  return text.str();
}

std::string tooLargeError(std::size_t limit) {
  return "response larger than " + std::to_string(limit) + " bytes";
}

// The caller's headers and nothing else. libcurl would otherwise add "Expect: 100-continue" to
// large POSTs (a second's wait on servers that ignore it) and a form Content-Type to every POST;
// an empty "Name:" line keeps it from adding that header. Null when memory ran out (the list is
// never empty: it always holds the Expect line).
CurlHeaderList headerListFor(const HttpRequest& request) {
  CurlHeaderList list;
  auto append = [&list](const std::string& line) {
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (head == nullptr) return false;  // the list so far stays owned and intact
    // Only the first line makes a new head; later ones return the same list.
    if (head != list.get()) list.reset(head);
    return true;
  };
  bool hasContentType = false;
  for (const HttpHeader& header : request.headers) {
    hasContentType = hasContentType || equalsIgnoringAsciiCase(header.name, "Content-Type");
    // "Name;" is libcurl's spelling of a header sent with an empty value.
    const std::string line =
        header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    if (!append(line)) return nullptr;
  }
  if (!append("Expect:")) return nullptr;
  if (request.method == "POST" && !hasContentType && !append("Content-Type:")) return nullptr;
  return list;
}

// Scheme, host and port as written, lower case: what the per-host limit counts by.
std::string hostKeyOf(std::string_view url) {
  const std::size_t schemeEnd = url.find("://");
  const std::size_t authority = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
  const std::size_t end = url.find_first_of("/?#", authority);
  std::string key(url.substr(0, end));
  for (char& c : key)
    c = asciiLower(c);
  return key;
}

}  // namespace

// One transfer handed to libcurl. Its address is given to libcurl's callbacks, so it stays put
// (owned through unique_ptr) until the transfer is removed from the multi handle.
struct CurlHttpClient::ActiveTransfer {
  explicit ActiveTransfer(std::shared_ptr<HttpTransfer> t) : transfer(std::move(t)) {}

  std::shared_ptr<HttpTransfer> transfer;
  CurlHeaderList headers;
  std::vector<std::uint8_t> body;
  // The host it counts against when its request has a per-host limit; empty otherwise.
  std::string hostKey;
  // Why this client ended the transfer itself; takes the place of libcurl's text.
  std::string ownError;
  // Bytes moved so far (both ways) and when that count last grew, to tell a stall.
  curl_off_t bytesMoved = 0;
  std::chrono::steady_clock::time_point lastMoved = std::chrono::steady_clock::now();
  char errorText[CURL_ERROR_SIZE] = {};
  // Last, so it is released first: it points at the header list and the error text.
  CurlEasyHandle easy;

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<ActiveTransfer*>(user);
    const std::size_t bytes = size * count;
    const std::size_t limit = self.transfer->request().maxResponseBytes;
    if (bytes > limit - self.body.size()) {
      self.ownError = tooLargeError(limit);
      return 0;  // anything but `bytes` makes libcurl abort the transfer
    }
    if (self.body.empty()) self.reserveForAnnouncedLength(limit);
    self.body.insert(self.body.end(), data, data + bytes);
    return bytes;
  }

  static int onProgress(void* user, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t,
                        curl_off_t uploadNow) {
    auto& self = *static_cast<ActiveTransfer*>(user);
    if (downloadNow + uploadNow != self.bytesMoved) {
      self.bytesMoved = downloadNow + uploadNow;
      self.lastMoved = std::chrono::steady_clock::now();
    }
    float progress = 0.0f;
    if (downloadTotal > 0) {
      progress =
          static_cast<float>(static_cast<double>(downloadNow) / static_cast<double>(downloadTotal));
    }
    self.transfer->setProgress(std::clamp(progress, 0.0f, 1.0f));
    return 0;
  }

  // One allocation of the announced size instead of repeated growth that could reserve up to
  // twice the limit.
  void reserveForAnnouncedLength(std::size_t limit) {
    curl_off_t announced = -1;
    if (curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced > 0 && static_cast<std::uint64_t>(announced) <= limit) {
      body.reserve(static_cast<std::size_t>(announced));
    }
  }

  std::string errorFor(CURLcode code) const {
    if (!ownError.empty()) return ownError;
    if (code == CURLE_FILESIZE_EXCEEDED) return tooLargeError(transfer->request().maxResponseBytes);
    return errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
  }
};

CurlHttpClient::CurlHttpClient(HttpSettings settings) : settings_(std::move(settings)) {
  initialiseCurlOnce();
  multi_.reset(curl_multi_init());
  if (!multi_) throw std::runtime_error("libcurl could not create a multi handle");
}

CurlHttpClient::~CurlHttpClient() {
  for (auto& [easy, active] : active_) {
    curl_multi_remove_handle(multi_.get(), easy);
    HttpResult result;
    result.outcome = HttpOutcome::ConnectionFailed;
    result.error = "cancelled";
    active->transfer->finish(std::move(result));
  }
  for (const std::shared_ptr<HttpTransfer>& transfer : waiting_) {
    HttpResult result;
    result.outcome = HttpOutcome::ConnectionFailed;
    result.error = "cancelled";
    transfer->finish(std::move(result));
  }
  finishRefused();
}

std::shared_ptr<HttpTransfer> CurlHttpClient::send(HttpRequest request) {
  auto transfer = std::make_shared<HttpTransfer>(std::move(request));
  if (auto refusal = requestRefusal(transfer->request())) {
    refused_.push_back({transfer, std::move(*refusal)});
    return transfer;
  }
  if (transfer->request().maxRunningPerHost > 0) {
    const std::string host = hostKeyOf(transfer->request().url);
    if (runningPerHost_[host] >= transfer->request().maxRunningPerHost) {
      waiting_.push_back(transfer);
      return transfer;
    }
    start(transfer, host);
    return transfer;
  }
  start(transfer, {});
  return transfer;
}

void CurlHttpClient::start(std::shared_ptr<HttpTransfer> transfer, std::string hostKey) {
  auto active = std::make_unique<ActiveTransfer>(transfer);
  active->easy = takeEasyHandle();
  if (!active->easy) {
    refused_.push_back({transfer, "libcurl could not create a transfer handle"});
    return;
  }
  if (std::string failure = configure(*active); !failure.empty()) {
    returnEasyHandle(std::move(active->easy));
    refused_.push_back({transfer, std::move(failure)});
    return;
  }
  CURL* easy = active->easy.get();
  if (const CURLMcode added = curl_multi_add_handle(multi_.get(), easy); added != CURLM_OK) {
    returnEasyHandle(std::move(active->easy));
    refused_.push_back({transfer, curl_multi_strerror(added)});
    return;
  }
  if (!hostKey.empty()) ++runningPerHost_[hostKey];
  active->hostKey = std::move(hostKey);
  active_.emplace(easy, std::move(active));
}

void CurlHttpClient::startWaiting() {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    const HttpRequest& request = (*it)->request();
    std::string host = hostKeyOf(request.url);
    if (runningPerHost_[host] < request.maxRunningPerHost) {
      std::shared_ptr<HttpTransfer> transfer = std::move(*it);
      it = waiting_.erase(it);
      start(std::move(transfer), std::move(host));
    } else {
      ++it;
    }
  }
}

std::string CurlHttpClient::configure(ActiveTransfer& active) {
  const HttpRequest& request = active.transfer->request();
  CURL* easy = active.easy.get();
  OptionSetter options(easy);

  options.set(CURLOPT_URL, request.url.c_str());
  options.set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  options.set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  options.set(CURLOPT_FOLLOWLOCATION, 1L);
  options.set(CURLOPT_MAXREDIRS, settings_.maxRedirects);
  options.set(CURLOPT_SSL_VERIFYPEER, 1L);
  options.set(CURLOPT_SSL_VERIFYHOST, 2L);
  // Timers instead of signals: signals would hit whatever thread they land on.
  options.set(CURLOPT_NOSIGNAL, 1L);
  options.set(CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMilliseconds(settings_));
  // A stall is less than one byte a second for the stall time (endStalledTransfers keeps to it
  // more closely); there is deliberately no overall time-out, so a large download that keeps
  // receiving is never cut.
  const LowSpeedLimit lowSpeed =
      request.lowSpeed.value_or(LowSpeedLimit{1, stallSeconds(settings_)});
  options.set(CURLOPT_LOW_SPEED_LIMIT, std::max(1L, lowSpeed.bytesPerSecond));
  options.set(CURLOPT_LOW_SPEED_TIME, std::max(1L, lowSpeed.seconds));
  if (request.connection == ConnectionUse::Fresh) {
    // libcurl sends a request again when a reused connection closes before any answer; on a
    // connection of its own there is nothing to retry on.
    options.set(CURLOPT_FRESH_CONNECT, 1L);
    options.set(CURLOPT_FORBID_REUSE, 1L);
  }
  options.set(CURLOPT_ACCEPT_ENCODING, "");
  options.set(CURLOPT_ERRORBUFFER, active.errorText);

  // An announced length above the limit ends the transfer before any body byte; the write
  // callback enforces the limit when no length is announced.
  options.set(CURLOPT_MAXFILESIZE_LARGE,
              static_cast<curl_off_t>(std::min<std::uint64_t>(
                  request.maxResponseBytes,
                  static_cast<std::uint64_t>(std::numeric_limits<curl_off_t>::max()))));
  options.set(CURLOPT_WRITEFUNCTION, &ActiveTransfer::onBody);
  options.set(CURLOPT_WRITEDATA, static_cast<void*>(&active));
  options.set(CURLOPT_NOPROGRESS, 0L);
  options.set(CURLOPT_XFERINFOFUNCTION, &ActiveTransfer::onProgress);
  options.set(CURLOPT_XFERINFODATA, static_cast<void*>(&active));

  active.headers = headerListFor(request);
  if (!active.headers) return "out of memory building the request headers";
  options.set(CURLOPT_HTTPHEADER, active.headers.get());

  if (request.method == "POST") {
    options.set(CURLOPT_POST, 1L);
    options.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // The body stays in the transfer's request, which outlives the easy handle's use of it.
    options.set(CURLOPT_POSTFIELDS, request.body.data());
  } else {
    options.set(CURLOPT_HTTPGET, 1L);
  }

  if (options.failure() != CURLE_OK) {
    return std::string("libcurl refused an option: ") + curl_easy_strerror(options.failure());
  }
  return {};
}

void CurlHttpClient::poll() {
  finishRefused();
  if (active_.empty()) return;
  int running = 0;
  curl_multi_perform(multi_.get(), &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) complete(message->easy_handle, message->data.result);
  }
  endStalledTransfers();
}

void CurlHttpClient::endStalledTransfers() {
  // libcurl's own low-speed check averages over several seconds, so a stall would show only
  // seconds after the stall time; this check keeps to it exactly. The low-speed option stays as
  // the backstop.
  const auto now = std::chrono::steady_clock::now();
  const std::chrono::duration<double> stallTime(settings_.stallTimeoutSeconds);
  std::vector<CURL*> stalled;
  for (auto& [easy, active] : active_) {
    if (now - active->lastMoved >= stallTime) {
      active->ownError = stallError(settings_.stallTimeoutSeconds);
      stalled.push_back(easy);
    }
  }
  for (CURL* easy : stalled) {
    complete(easy, CURLE_OPERATION_TIMEDOUT);
  }
}

void CurlHttpClient::waitForActivity(int milliseconds) {
  // Refused transfers finish at the next poll, so there is nothing to wait for.
  if (active_.empty() || !refused_.empty()) return;
  int ready = 0;
  curl_multi_poll(multi_.get(), nullptr, 0, std::max(0, milliseconds), &ready);
}

std::size_t CurlHttpClient::inFlight() const {
  return active_.size() + refused_.size() + waiting_.size();
}

void CurlHttpClient::complete(CURL* easy, CURLcode code) {
  const auto found = active_.find(easy);
  if (found == active_.end()) return;
  std::unique_ptr<ActiveTransfer> active = std::move(found->second);
  active_.erase(found);
  curl_multi_remove_handle(multi_.get(), easy);

  HttpResult result;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
  if (code != CURLE_OK) {
    result.outcome = HttpOutcome::ConnectionFailed;
    result.error = active->errorFor(code);
  } else if (result.status >= 400) {
    result.outcome = HttpOutcome::HttpError;
    result.error = "HTTP " + std::to_string(result.status);
    result.body = std::move(active->body);
  } else {
    result.outcome = HttpOutcome::Success;
    result.body = std::move(active->body);
  }
  returnEasyHandle(std::move(active->easy));
  active->transfer->finish(std::move(result));
  releaseHostSlot(active->hostKey);
}

void CurlHttpClient::releaseHostSlot(const std::string& hostKey) {
  if (hostKey.empty()) return;
  --runningPerHost_[hostKey];
  startWaiting();
}

void CurlHttpClient::cancel(HttpTransfer& transfer) {
  if (transfer.done()) return;
  HttpResult cancelled;
  cancelled.outcome = HttpOutcome::Cancelled;
  cancelled.error = "cancelled";

  const auto active = std::find_if(active_.begin(), active_.end(), [&](const auto& entry) {
    return entry.second->transfer.get() == &transfer;
  });
  if (active != active_.end()) {
    std::unique_ptr<ActiveTransfer> ended = std::move(active->second);
    active_.erase(active);
    // Removing the handle drops its connection mid-answer; the handle itself is freed rather
    // than kept for reuse, so nothing of the half-done transfer can reach a later one.
    curl_multi_remove_handle(multi_.get(), ended->easy.get());
    ended->easy.reset();
    transfer.finish(std::move(cancelled));
    releaseHostSlot(ended->hostKey);
    return;
  }
  const auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                                    [&](const auto& entry) { return entry.get() == &transfer; });
  if (waiting != waiting_.end()) {
    waiting_.erase(waiting);
    transfer.finish(std::move(cancelled));
    return;
  }
  const auto refused = std::find_if(refused_.begin(), refused_.end(), [&](const auto& entry) {
    return entry.transfer.get() == &transfer;
  });
  if (refused != refused_.end()) {
    refused_.erase(refused);
    transfer.finish(std::move(cancelled));
  }
}

void CurlHttpClient::finishRefused() {
  for (RefusedTransfer& entry : std::exchange(refused_, {})) {
    HttpResult result;
    result.outcome = HttpOutcome::ConnectionFailed;
    result.error = std::move(entry.error);
    entry.transfer->finish(std::move(result));
  }
}

CurlEasyHandle CurlHttpClient::takeEasyHandle() {
  if (idleHandles_.empty()) return CurlEasyHandle(curl_easy_init());
  CurlEasyHandle easy = std::move(idleHandles_.back());
  idleHandles_.pop_back();
  return easy;
}

void CurlHttpClient::returnEasyHandle(CurlEasyHandle easy) {
  if (!easy || idleHandles_.size() >= kIdleHandleLimit) return;
  // Drops every option (and with it every pointer into the finished transfer); the connections
  // stay in the multi handle's cache.
  curl_easy_reset(easy.get());
  idleHandles_.push_back(std::move(easy));
}

}  // namespace habitaro
