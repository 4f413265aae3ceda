#pragma once

// Inside the Basis Universal decoders a damaged stream unwinds as a BasisFault to the transcoder's
// entry point, which turns it into an error message; none leaves it.

#include <string>

namespace habitaro::basis {

struct BasisFault {
  std::string message;
};

[[noreturn]] inline void fail(std::string message) {
  throw BasisFault{std::move(message)};
}

}  // namespace habitaro::basis
