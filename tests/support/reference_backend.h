#pragma once

// The project's reference backend (server/), started for one test on a free loopback port with a
// fresh database, and stopped when the object goes.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/json/json_value.h"
#include "platform/temporary_directory.h"

namespace habitaro::testing {

class ReferenceBackend {
 public:
  // Throws std::runtime_error with the server's own words when it does not start.
  ReferenceBackend();
  ReferenceBackend(const ReferenceBackend&) = delete;
  ReferenceBackend& operator=(const ReferenceBackend&) = delete;
  ~ReferenceBackend();

  const std::string& endpoint() const { return endpoint_; }
  // http://127.0.0.1:PORT, the base of picture and model URLs.
  std::string base() const;
  // The GraphQL requests the server received so far, one parsed JSON line each.
  std::vector<JsonValue> requests() const;
  const std::filesystem::path& outbox() const { return outbox_; }

 private:
  TemporaryDirectory folder_;
  std::filesystem::path requestLog_;
  std::filesystem::path outbox_;
  std::string endpoint_;
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
};

}  // namespace habitaro::testing
