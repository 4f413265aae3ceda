#pragma once

#include <glm/glm.hpp>

#include <gtest/gtest.h>

namespace habitaro::testing {

// Every element of `actual` within `tolerance` of `expected`; a failure names the element.
inline void expectNear(const glm::mat4& actual, const glm::mat4& expected,
                       float tolerance = 1e-4f) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "column " << c << " row " << r;
    }
  }
}

}  // namespace habitaro::testing
