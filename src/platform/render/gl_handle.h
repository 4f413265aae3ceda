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
// The glDelete* and glGen* calls take a count and an array; a handle owns one name.
template <void (*DeleteNames)(GLsizei, const GLuint*)>
void deleteOne(GLuint id) {
  DeleteNames(1, &id);
}
template <typename Handle>
Handle generateOne(void (*generateNames)(GLsizei, GLuint*)) {
  GLuint id = 0;
  generateNames(1, &id);
  return Handle(id);
}
inline void deleteShader(GLuint id) {
  glDeleteShader(id);
}
inline void deleteProgram(GLuint id) {
  glDeleteProgram(id);
}
}  // namespace gl_detail

using GlBuffer = GlHandle<gl_detail::deleteOne<glDeleteBuffers>>;
using GlTexture = GlHandle<gl_detail::deleteOne<glDeleteTextures>>;
using GlVertexArray = GlHandle<gl_detail::deleteOne<glDeleteVertexArrays>>;
using GlFramebuffer = GlHandle<gl_detail::deleteOne<glDeleteFramebuffers>>;
using GlRenderbuffer = GlHandle<gl_detail::deleteOne<glDeleteRenderbuffers>>;
using GlShader = GlHandle<gl_detail::deleteShader>;
using GlProgram = GlHandle<gl_detail::deleteProgram>;

inline GlBuffer makeGlBuffer() {
  return gl_detail::generateOne<GlBuffer>(glGenBuffers);
}
inline GlTexture makeGlTexture() {
  return gl_detail::generateOne<GlTexture>(glGenTextures);
}
inline GlVertexArray makeGlVertexArray() {
  return gl_detail::generateOne<GlVertexArray>(glGenVertexArrays);
}
inline GlFramebuffer makeGlFramebuffer() {
  return gl_detail::generateOne<GlFramebuffer>(glGenFramebuffers);
}
inline GlRenderbuffer makeGlRenderbuffer() {
  return gl_detail::generateOne<GlRenderbuffer>(glGenRenderbuffers);
}

}  // namespace habitaro
