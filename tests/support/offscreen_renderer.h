#pragma once

#include <exception>
#include <memory>
#include <optional>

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

// Draws frames of `scene` until every renderer has its GPU data (uploads may take a frame or
// more), at most `attempts` of them, and reads the last one back; none when renderers are still
// waiting or the frame cannot be read.
inline std::optional<Texture> renderSettledFrame(HeadlessRenderer& renderer, Scene& scene,
                                                 int attempts = 4) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    renderer.render(scene);
    if (renderer.frame().worldStats().waitingRenderers == 0) return renderer.readPixels();
  }
  ADD_FAILURE() << renderer.frame().worldStats().waitingRenderers
                << " renderers still wait for their GPU data after " << attempts << " frames";
  return std::nullopt;
}

}  // namespace habitaro::test_support
