#pragma once

#include <cstdint>

namespace habitaro {

// What one UiRenderer::render call did.
struct FrameStats {
  int drawCalls = 0;       // glDrawElements calls of the UI pass
  int quads = 0;           // rectangles, pictures and glyphs drawn (after culling)
  int vertices = 0;        // four per quad
  int shapingCalls = 0;    // hb_shape calls: zero on a frame that shows no new text
  int textureUploads = 0;  // pictures copied to the GPU (once per Texture object)
  int glyphUploads = 0;    // glyphs rasterised into the atlas
  int objectsWalked = 0;   // objects active in the hierarchy the walk visited
  int itemsSkipped = 0;    // scroll view items outside their viewport, skipped unwalked
  // Wall time of the frame on the CPU: walking the scene and building the quads, then handing
  // them to GL up to the last draw call (the driver may still be rasterising afterwards).
  double buildMilliseconds = 0.0;
  double submitMilliseconds = 0.0;
  // The part of submitMilliseconds spent inside the draw calls: the driver's (a software one
  // transforms and bins the triangles there, and starts its frame in the first), not the pass's.
  double insideDrawCallsMilliseconds = 0.0;
};

}  // namespace habitaro
