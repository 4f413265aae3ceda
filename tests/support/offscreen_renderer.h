#pragma once

#include <exception>
#include <memory>

#include <gtest/gtest.h>

#include "platform/render/headless_renderer.h"

namespace habitaro::test_support {

// The headless renderer, or null after a test failure that says why: a machine without an
// offscreen OpenGL ES 3 context fails the rendering tests with the EGL error instead of skipping.
inline std::unique_ptr<HeadlessRenderer> makeOffscreenRenderer(
    const FrameRendererSettings& settings = {}) {
  try {
    return std::make_unique<HeadlessRenderer>(settings);
  } catch (const std::exception& failure) {
    ADD_FAILURE() << "no offscreen OpenGL ES 3 renderer on this machine: " << failure.what();
    return nullptr;
  }
}

}  // namespace habitaro::test_support
