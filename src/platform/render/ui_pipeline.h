#pragma once

#include "platform/render/frame_stats.h"
#include "platform/render/gl_handle.h"
#include "platform/render/quad_batch.h"

namespace habitaro {

// The GL side of the UI pass: one shader for rectangles, rounded rectangles, pictures and glyphs,
// one dynamic vertex buffer filled once per frame and a shared index buffer; one draw call per
// draw command.
//
// Blending is premultiplied throughout: vertex colours and pictures hold straight alpha, the
// fragment shader multiplies them out, and the framebuffer keeps premultiplied colour.
class UiPipeline {
 public:
  // Needs a current GLES 3 context; throws GlesError when the shader does not build.
  UiPipeline();

  // Draws the batch into the current framebuffer, whose size is `width` x `height`. Sets every GL
  // state it relies on (program, blending, no depth test, scissor, viewport, vertex array).
  void draw(const QuadBatch& batch, int width, int height, FrameStats& stats);

 private:
  void reserveIndices(std::uint32_t quads);

  GlProgram program_;
  GLint viewportLocation_ = -1;
  GlVertexArray vertexArray_ = makeGlVertexArray();
  GlBuffer vertices_ = makeGlBuffer();
  GlBuffer indices_ = makeGlBuffer();
  std::uint32_t indexedQuads_ = 0;
};

}  // namespace habitaro
