#pragma once

#include <GLES3/gl3.h>

#include <utility>

namespace habitaro {

// Owns one GL object name and deletes it when destroyed. The context that made it must be current
// then: owners of GL handles are destroyed before the context (UiRenderer before GlesContext).
template <void (*Delete)(GLuint)>
class GlHandle {
 public:
  GlHandle() = default;
  explicit GlHandle(GLuint id) : id_(id) {}
  GlHandle(const GlHandle&) = delete;
  GlHandle& operator=(const GlHandle&) = delete;
  GlHandle(GlHandle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  GlHandle& operator=(GlHandle&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~GlHandle() { reset(); }

  GLuint get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void reset() {
    if (id_ != 0) Delete(id_);
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

namespace gl_detail {
inline void deleteBuffer(GLuint id) {
  glDeleteBuffers(1, &id);
}
inline void deleteTexture(GLuint id) {
  glDeleteTextures(1, &id);
}
inline void deleteVertexArray(GLuint id) {
  glDeleteVertexArrays(1, &id);
}
inline void deleteFramebuffer(GLuint id) {
  glDeleteFramebuffers(1, &id);
}
inline void deleteRenderbuffer(GLuint id) {
  glDeleteRenderbuffers(1, &id);
}
inline void deleteShader(GLuint id) {
  glDeleteShader(id);
}
inline void deleteProgram(GLuint id) {
  glDeleteProgram(id);
}
}  // namespace gl_detail

using GlBuffer = GlHandle<gl_detail::deleteBuffer>;
using GlTexture = GlHandle<gl_detail::deleteTexture>;
using GlVertexArray = GlHandle<gl_detail::deleteVertexArray>;
using GlFramebuffer = GlHandle<gl_detail::deleteFramebuffer>;
using GlRenderbuffer = GlHandle<gl_detail::deleteRenderbuffer>;
using GlShader = GlHandle<gl_detail::deleteShader>;
using GlProgram = GlHandle<gl_detail::deleteProgram>;

inline GlBuffer makeGlBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return GlBuffer(id);
}
inline GlTexture makeGlTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return GlTexture(id);
}
inline GlVertexArray makeGlVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return GlVertexArray(id);
}
inline GlFramebuffer makeGlFramebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return GlFramebuffer(id);
}
inline GlRenderbuffer makeGlRenderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return GlRenderbuffer(id);
}

}  // namespace habitaro
