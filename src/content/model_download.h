#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/http/http_client.h"

namespace habitaro {

class Scene;

// Models are large and arrive over phone networks: a download may take minutes, but a body
// beyond this size is not a model we can show.
constexpr std::size_t kMaxModelBytes = std::size_t{256} << 20;
constexpr LowSpeedLimit kModelLowSpeedLimit{.bytesPerSecond = 256, .seconds = 120};

// Starts the GET of a model file or asset bundle with the limits above.
std::shared_ptr<HttpTransfer> sendModelRequest(Scene& scene, const std::string& url);

// Holding the key "a" ends a model download wait early (the request is then judged as it is).
bool modelWaitCutShort(Scene& scene);

// Why a download that was not a success failed, for the log.
std::string downloadFailureText(const HttpTransfer& transfer);

// A progress value as a log line shows it: the shortest text that reads back as the same float.
std::string progressText(float progress);

}  // namespace habitaro
