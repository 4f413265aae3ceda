/*
 * Turns a pair of GLSL sources into a linked program. Both shaders are compiled before the program
 * is created, and the first step that fails throws GlesError with the driver's log. Each GL object
 * sits in an owning handle from the moment it is created, so a throw at any step deletes what was
 * made so far.
 */
#include "platform/render/gl_program.h"

#include <string>
#include <vector>

#include "platform/render/gles_error.h"

namespace habitaro {

namespace {

GlShader compile(const char* what, GLenum type, const char* source) {
  GlShader shader(glCreateShader(type));
  glShaderSource(shader.get(), 1, &source, nullptr);
  glCompileShader(shader.get());
  GLint ok = GL_FALSE;
  glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader.get(), GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the closing zero; at least one byte is kept so that an absent
    // log still reads as an empty string.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader.get(), static_cast<GLsizei>(log.size()), nullptr, log.data());
    throw GlesError(std::string(what) + ": " + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                    " shader does not compile: " + log.data());
  }
  return shader;
}

}  // namespace

GlProgram buildGlProgram(const char* what, const char* vertexSource, const char* fragmentSource) {
  // Both shader handles are deleted on return. GL keeps an attached shader alive until its program
  // goes, so the program returned is unaffected.
  const GlShader vertex = compile(what, GL_VERTEX_SHADER, vertexSource);
  const GlShader fragment = compile(what, GL_FRAGMENT_SHADER, fragmentSource);
  GlProgram program(glCreateProgram());
  glAttachShader(program.get(), vertex.get());
  glAttachShader(program.get(), fragment.get());
  glLinkProgram(program.get());
  GLint ok = GL_FALSE;
  // Linking can fail although both shaders compiled, for example when a fragment input has no
  // matching vertex output.
  glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program.get(), GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program.get(), static_cast<GLsizei>(log.size()), nullptr, log.data());
    throw GlesError(std::string(what) + " does not link: " + log.data());
  }
  return program;
}

}  // namespace habitaro
