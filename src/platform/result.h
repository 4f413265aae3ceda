#pragma once

#include <optional>
#include <string>
#include <utility>

namespace habitaro {

// A run-time failure: what went wrong, in words a log line or a tool's verdict can show as is.
struct Error {
  std::string message;
};

// The one way the runtime reports a failure it can recover from: a value or an Error. Broken
// invariants are asserts, never Results.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  // Empty when ok().
  const std::string& error() const { return error_.message; }

 private:
  std::optional<T> value_;
  Error error_;
};

}  // namespace habitaro
