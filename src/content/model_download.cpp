/*
 * Starts model downloads with a size and a low-speed limit, and words their progress and failures
 * for the log.
 */
#include "content/model_download.h"

#include <charconv>

#include "platform/scene.h"

namespace habitaro {

std::shared_ptr<HttpTransfer> sendModelRequest(Scene& scene, const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.maxResponseBytes = kMaxModelBytes;
  request.lowSpeed = kModelLowSpeedLimit;
  return scene.http().send(std::move(request));
}

bool modelWaitCutShort(Scene& scene) {
  return scene.input().key(Key::A);
}

std::string downloadFailureText(const HttpTransfer& transfer) {
  // A wait cut short arrives here with the transfer still running, so this is tested before the
  // result is read.
  if (!transfer.done()) return "the download was ended before it finished";
  const HttpResult& result = transfer.result();
  if (result.outcome == HttpOutcome::HttpError) {
    return "HTTP status " + std::to_string(result.status);
  }
  return result.error.empty() ? std::string("the download failed") : result.error;
}

std::string progressText(float progress) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, progress);
  // to_chars writes no terminating zero, so the text is built from the range; 0.25 gives "0.25".
  return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace habitaro
