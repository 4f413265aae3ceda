/*
 * Turns a finished quad batch into GL draw calls. The constructor builds the shader and records
 * the vertex layout and both buffers in one vertex array. Each draw then uploads the batch's
 * vertices whole, grows the index buffer if the batch has more quads than it covers, and walks the
 * commands in order, switching scissor and texture between them. The indices follow one fixed
 * pattern, so they outlive the frame while the vertices are replaced.
 */
#include "platform/render/ui_pipeline.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include "platform/render/ui_shader.h"

namespace habitaro {

namespace {

const void* offsetOf(std::size_t offset) {
  return reinterpret_cast<const void*>(offset);
}

}  // namespace

// Each attribute pointer captures the buffer bound to GL_ARRAY_BUFFER at that moment, so vertices_
// is bound first. Locations 0 to 6 must agree with the shader's inputs.
UiPipeline::UiPipeline() {
  program_ = buildUiShader();
  viewportLocation_ = glGetUniformLocation(program_.get(), "uViewport");
  glUseProgram(program_.get());
  glUniform1i(glGetUniformLocation(program_.get(), "uTexture"), 0);

  glBindVertexArray(vertexArray_.get());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
  constexpr auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, offsetOf(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, offsetOf(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // Normalized: a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetOf(offsetof(UiVertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, offsetOf(offsetof(UiVertex, shapeX)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, offsetOf(offsetof(UiVertex, radius)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, offsetOf(offsetof(UiVertex, minU)));
  glEnableVertexAttribArray(6);
  glVertexAttribIPointer(6, 1, GL_UNSIGNED_INT, stride, offsetOf(offsetof(UiVertex, kind)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.get());
  glBindVertexArray(0);
  reserveIndices(1024);
}

void UiPipeline::reserveIndices(std::uint32_t quads) {
  if (quads <= indexedQuads_) return;
  // At least doubles, so slowly growing batches seldom refill the buffer: from 1024, a request for
  // 1500 gives 2048, one for 5000 gives 5000.
  const std::uint32_t capacity = std::max(quads, indexedQuads_ * 2);
  std::vector<std::uint32_t> indices;
  indices.reserve(static_cast<std::size_t>(capacity) * 6);
  for (std::uint32_t quad = 0; quad < capacity; ++quad) {
    // Four vertices a quad, two triangles sharing the diagonal: quad 2 gets 8, 9, 10 and 8, 10,
    // 11.
    const std::uint32_t first = quad * 4;
    for (const std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
      indices.push_back(first + corner);
  }
  // The element buffer is part of the vertex array's state.
  glBindVertexArray(vertexArray_.get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  indexedQuads_ = capacity;
}

void UiPipeline::draw(const QuadBatch& batch, int width, int height, FrameStats& stats) {
  if (batch.quadCount() == 0) return;
  reserveIndices(batch.quadCount());

  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_FALSE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Source colour is already multiplied by alpha: white at alpha 0.5 arrives as 0.5 and over 0.4
  // gives 0.5 + 0.4 * 0.5 = 0.7.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_.get());
  glUniform2f(viewportLocation_, static_cast<float>(width), static_cast<float>(height));
  glBindVertexArray(vertexArray_.get());
  // This binding is not vertex array state, so the upload below needs it set here.
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
  const auto& vertices = batch.vertices();
  // A fresh store every frame: the driver need not wait for last frame's draws to finish.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
               vertices.data(), GL_STREAM_DRAW);

  glActiveTexture(GL_TEXTURE0);
  unsigned bound = 0;
  bool scissorOn = false;
  // Brings GL in line with scissorOn before the loop, which only acts on changes.
  glDisable(GL_SCISSOR_TEST);
  for (const DrawCommand& command : batch.commands()) {
    if (command.quadCount == 0) continue;
    if (command.scissor.enabled != scissorOn) {
      scissorOn = command.scissor.enabled;
      scissorOn ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    }
    // The box can differ between two clipped commands, so it is set even when the test stays on.
    if (scissorOn) {
      glScissor(command.scissor.x, command.scissor.y, command.scissor.width,
                command.scissor.height);
    }
    // A command of solid quads samples nothing it uses: any texture will do.
    if (command.texture != 0 && command.texture != bound) {
      glBindTexture(GL_TEXTURE_2D, command.texture);
      bound = command.texture;
    }
    const auto start = std::chrono::steady_clock::now();
    // The last argument is a byte offset into the index buffer: firstQuad 10 starts at 10 * 6 * 4
    // = 240.
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(command.quadCount * 6), GL_UNSIGNED_INT,
        offsetOf(static_cast<std::size_t>(command.firstQuad) * 6 * sizeof(std::uint32_t)));
    stats.insideDrawCallsMilliseconds +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++stats.drawCalls;
  }
  stats.quads += static_cast<int>(batch.quadCount());
  stats.vertices += static_cast<int>(vertices.size());

  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace habitaro
