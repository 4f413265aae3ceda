#include "platform/render/picture_resizer.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <array>
#include <string>

#include "platform/render/framebuffer_readback.h"
#include "platform/render/gl_handle.h"
#include "platform/render/gles_context.h"
#include "platform/render/gles_error.h"
#include "platform/render/offscreen_target.h"

namespace habitaro {
namespace {

// One quad over the whole target from gl_VertexID; uUvRect picks the source's part shown
// (offset, size), so no vertex buffer is needed.
constexpr const char* kVertexShader = R"(#version 300 es
uniform vec4 uUvRect;
out vec2 vUv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vUv = uUvRect.xy + corner * uUvRect.zw;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D uSource;
in vec2 vUv;
out vec4 fragColor;
void main() {
  fragColor = texture(uSource, vUv);
}
)";

GlShader compileShader(GLenum type, const char* source) {
  GlShader shader(glCreateShader(type));
  glShaderSource(shader.get(), 1, &source, nullptr);
  glCompileShader(shader.get());
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    std::array<char, 1024> log{};
    glGetShaderInfoLog(shader.get(), static_cast<GLsizei>(log.size()), nullptr, log.data());
    throw GlesError(std::string("resize shader does not compile: ") + log.data());
  }
  return shader;
}

GlProgram buildResizeProgram() {
  const GlShader vertex = compileShader(GL_VERTEX_SHADER, kVertexShader);
  const GlShader fragment = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
  GlProgram program(glCreateProgram());
  glAttachShader(program.get(), vertex.get());
  glAttachShader(program.get(), fragment.get());
  glLinkProgram(program.get());
  GLint linked = GL_FALSE;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) throw GlesError("resize shader does not link");
  return program;
}

// The part of the source drawn: all of it when stretching; for a centre crop the middle part of
// the target's proportions, as (u, v, width, height).
std::array<float, 4> sourceRect(const Texture& source, int width, int height, ResizeFit fit) {
  if (fit == ResizeFit::Stretch) return {0.0f, 0.0f, 1.0f, 1.0f};
  const double sourceAspect = static_cast<double>(source.width) / source.height;
  const double targetAspect = static_cast<double>(width) / height;
  if (sourceAspect > targetAspect) {
    const auto part = static_cast<float>(targetAspect / sourceAspect);
    return {(1.0f - part) * 0.5f, 0.0f, part, 1.0f};
  }
  const auto part = static_cast<float>(sourceAspect / targetAspect);
  return {0.0f, (1.0f - part) * 0.5f, 1.0f, part};
}

// Straight alpha to premultiplied, for filtering; opaque pictures are passed on untouched.
const std::vector<std::uint8_t>& premultiplied(const Texture& source,
                                               std::vector<std::uint8_t>& scratch) {
  bool opaque = true;
  for (std::size_t i = 3; i < source.rgba.size() && opaque; i += 4)
    opaque = source.rgba[i] == 255;
  if (opaque) return source.rgba;
  scratch = source.rgba;
  for (std::size_t i = 0; i < scratch.size(); i += 4) {
    const unsigned alpha = scratch[i + 3];
    for (std::size_t c = 0; c < 3; ++c)
      scratch[i + c] = static_cast<std::uint8_t>((scratch[i + c] * alpha + 127) / 255);
  }
  return scratch;
}

// The GL state the app's frame relies on, put back when the resize is done.
class SavedGlState {
 public:
  SavedGlState() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
    glGetIntegerv(GL_VIEWPORT, viewport_.data());
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer_);
    blend_ = glIsEnabled(GL_BLEND);
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    depth_ = glIsEnabled(GL_DEPTH_TEST);
  }
  SavedGlState(const SavedGlState&) = delete;
  SavedGlState& operator=(const SavedGlState&) = delete;
  ~SavedGlState() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glUseProgram(static_cast<GLuint>(program_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    glActiveTexture(static_cast<GLenum>(activeTexture_));
    glBindVertexArray(static_cast<GLuint>(vertexArray_));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_));
    blend_ ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    scissor_ ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    depth_ ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
  }

 private:
  GLint drawFramebuffer_ = 0;
  GLint readFramebuffer_ = 0;
  std::array<GLint, 4> viewport_{};
  GLint program_ = 0;
  GLint activeTexture_ = GL_TEXTURE0;
  GLint texture_ = 0;
  GLint vertexArray_ = 0;
  GLint renderbuffer_ = 0;
  GLboolean blend_ = GL_FALSE;
  GLboolean scissor_ = GL_FALSE;
  GLboolean depth_ = GL_FALSE;
};

// Remembers the EGL context current when it is made and makes it current again when it goes,
// whatever was made current in between (making a GlesContext makes it current).
class ContextSwitch {
 public:
  ContextSwitch()
      : display_(eglGetCurrentDisplay()),
        draw_(eglGetCurrentSurface(EGL_DRAW)),
        read_(eglGetCurrentSurface(EGL_READ)),
        previous_(eglGetCurrentContext()) {}
  ContextSwitch(const ContextSwitch&) = delete;
  ContextSwitch& operator=(const ContextSwitch&) = delete;
  ~ContextSwitch() {
    if (previous_ != EGL_NO_CONTEXT) eglMakeCurrent(display_, draw_, read_, previous_);
  }

 private:
  EGLDisplay display_;
  EGLSurface draw_;
  EGLSurface read_;
  EGLContext previous_;
};

}  // namespace

struct GlPictureResizer::GpuObjects {
  GlProgram program = buildResizeProgram();
  GlVertexArray vertexArray = makeGlVertexArray();
  GLint uvRect = glGetUniformLocation(program.get(), "uUvRect");
  GLint sampler = glGetUniformLocation(program.get(), "uSource");
};

GlPictureResizer::GlPictureResizer(Context context) : contextKind_(context) {}

GlPictureResizer::~GlPictureResizer() {
  if (!ownContext_) return;
  // Its GL objects go in their own context, and the context goes without taking the caller's
  // current one with it (a GlesContext leaves none current when it is destroyed).
  const ContextSwitch restore;
  ownContext_->makeCurrent();
  objects_.reset();
  ownContext_.reset();
}

std::optional<Texture> GlPictureResizer::resize(const Texture& source, int width, int height,
                                                ResizeFit fit) {
  if (!isWholeTexture(source) || width <= 0 || height <= 0) return std::nullopt;
  try {
    if (contextKind_ == Context::Current) {
      if (eglGetCurrentContext() == EGL_NO_CONTEXT && !glGetString(GL_VERSION)) return std::nullopt;
      std::optional<Texture> result = draw(source, width, height, fit);
      // Another call may find another context current: nothing is kept.
      objects_.reset();
      return result;
    }
    const ContextSwitch restore;
    if (!ownContext_) ownContext_ = std::make_unique<GlesContext>();
    ownContext_->makeCurrent();
    return draw(source, width, height, fit);
  } catch (const GlesError&) {
    return std::nullopt;
  }
}

std::optional<Texture> GlPictureResizer::draw(const Texture& source, int width, int height,
                                              ResizeFit fit) {
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  if (source.width > maxSide || source.height > maxSide) return std::nullopt;
  const SavedGlState saved;
  if (!objects_) objects_ = std::make_unique<GpuObjects>();

  // Step 1: the source with its mipmaps, sampled trilinearly.
  std::vector<std::uint8_t> scratch;
  const std::vector<std::uint8_t>& pixels = premultiplied(source, scratch);
  const GlTexture texture = makeGlTexture();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.width, source.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, pixels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // Step 2: the target, made the active one (throws GlesError for a size the GPU does not take).
  const OffscreenTarget target(width, height);
  target.bind();
  glViewport(0, 0, width, height);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);

  // Step 3: one quad of the source over the whole target.
  const std::array<float, 4> rect = sourceRect(source, width, height, fit);
  glUseProgram(objects_->program.get());
  glUniform4f(objects_->uvRect, rect[0], rect[1], rect[2], rect[3]);
  glUniform1i(objects_->sampler, 0);
  glBindVertexArray(objects_->vertexArray.get());
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

  // Step 4: the pixels back, straight alpha again.
  std::optional<Texture> result = readFramebuffer(width, height);
  if (result) result->name = source.name;
  return result;
}

}  // namespace habitaro
