#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "support/test_http_server.h"

namespace habitaro::testing {

// A test server whose answer to every request at /graphql the test sets (and may change while
// the app runs), for pages driven against answers no real backend gives.
class ScriptedGraphQl : public TestHttpServer {
 public:
  ScriptedGraphQl() {
    route("/graphql", [this](const TestHttpRequest&) {
      std::lock_guard lock(mutex_);
      return TestHttpResponse::text(200, answer_);
    });
  }
  void answerWith(std::string body) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(body);
  }
  std::string endpoint() const { return url("/graphql"); }

 private:
  std::mutex mutex_;
  std::string answer_;
};

}  // namespace habitaro::testing
