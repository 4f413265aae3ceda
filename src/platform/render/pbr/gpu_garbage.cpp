/*
 * Deletes collected GL names in one call per kind and leaves the lists empty for reuse.
 */
#include "platform/render/pbr/gpu_garbage.h"

namespace habitaro {

namespace {

void deleteAll(std::vector<GLuint>& names, void (*remove)(GLsizei, const GLuint*)) {
  if (names.empty()) return;
  remove(static_cast<GLsizei>(names.size()), names.data());
  // GL may hand these numbers out again, so they must not stay listed.
  names.clear();
}

}  // namespace

void GpuGarbage::empty() {
  deleteAll(vertexArrays, glDeleteVertexArrays);
  deleteAll(buffers, glDeleteBuffers);
  deleteAll(textures, glDeleteTextures);
  deleteAll(framebuffers, glDeleteFramebuffers);
  deleteAll(renderbuffers, glDeleteRenderbuffers);
}

}  // namespace habitaro
