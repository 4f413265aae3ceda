#pragma once

#include <cstddef>

namespace habitaro {

// The bytes the 3D pass may still copy to the GPU this frame. Uploads take slices of it, so a
// large model arrives over several frames and no frame stalls on it; the first slice of a frame
// always goes through, so something as large as the whole budget still moves.
class UploadBudget {
 public:
  explicit UploadBudget(std::size_t bytes) : left_(bytes) {}

  bool exhausted() const { return left_ == 0 && used_; }
  // How many of `wanted` bytes may go now (at least `atLeast` while nothing went yet).
  std::size_t grant(std::size_t wanted, std::size_t atLeast = 1) {
    std::size_t granted = wanted < left_ ? wanted : left_;
    if (!used_ && granted < atLeast) granted = atLeast < wanted ? atLeast : wanted;
    left_ -= granted < left_ ? granted : left_;
    used_ = used_ || granted > 0;
    spent_ += granted;
    return granted;
  }
  std::size_t spent() const { return spent_; }

 private:
  std::size_t left_;
  std::size_t spent_ = 0;
  bool used_ = false;
};

}  // namespace habitaro
