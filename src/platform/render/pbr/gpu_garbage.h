#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace habitaro {

// GL names whose owners (a mesh's or a picture's GPU copy) died, kept until the 3D pass deletes
// them with its context current. The GPU copies hold it weakly: once the pass and its context
// are gone, their names went with the context and there is nothing left to give back.
//
// It also keeps the tally of what the living copies hold, which they add when they reserve their
// storage and take back when they die.
struct GpuGarbage {
  std::size_t meshBytes = 0;     // vertex and index buffers
  std::size_t textureBytes = 0;  // material pictures with their mipmaps

  std::vector<GLuint> buffers;
  std::vector<GLuint> textures;
  std::vector<GLuint> vertexArrays;
  std::vector<GLuint> framebuffers;
  std::vector<GLuint> renderbuffers;

  // Deletes everything collected; needs the context current.
  void empty();
};

// Where a GPU copy gives its names back to.
using GpuGarbageLink = std::weak_ptr<GpuGarbage>;

}  // namespace habitaro
