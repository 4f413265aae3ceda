#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <vector>

#include "platform/render/pbr/gpu_garbage.h"
#include "platform/render/pbr/upload_budget.h"
#include "platform/world/gpu_slot.h"
#include "platform/world/mesh.h"

namespace habitaro {

// A mesh on the GPU: one vertex buffer with the attribute arrays one after the other, one index
// buffer, a vertex array over them. It is filled over as many frames as the upload budget asks
// (upload()), then the mesh's CPU arrays are let go.
//
// Attribute locations: 0 position, 1 normal, 2 tangent, 3 texCoords0, 4 texCoords1, 5 colour. An
// attribute the mesh lacks is left disabled; the shader is told which are there.
class GpuMesh : public GpuResource {
 public:
  // Checks the mesh (every array as long as the positions or empty, every index below the vertex
  // count, every sub-mesh inside the index list) and reserves the buffers; a mesh that fails
  // is invalid() and never drawn.
  GpuMesh(const Mesh& mesh, GpuGarbageLink garbage);
  ~GpuMesh() override;

  // Copies the next slice within `budget`; true once the whole mesh is on the GPU.
  bool upload(const Mesh& mesh, UploadBudget& budget);
  bool ready() const { return ready_; }
  bool invalid() const { return invalid_; }
  bool ownedBy(const GpuGarbage* garbage) const { return garbage_.lock().get() == garbage; }

  GLuint vertexArray() const { return vertexArray_; }
  bool indexed() const { return indexed_; }
  bool hasNormals() const { return has_[1]; }
  bool hasTangents() const { return has_[2]; }
  bool hasTexCoords0() const { return has_[3]; }
  bool hasTexCoords1() const { return has_[4]; }
  bool hasColors() const { return has_[5]; }
  std::size_t bytes() const { return totalBytes_; }

 private:
  struct Section {
    GLenum buffer;  // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER
    std::size_t offset;
    std::size_t size;
    int attribute;  // -1 for the indices
    int components;
  };

  void finish();
  static const void* sectionData(const Mesh& mesh, int attribute);

  GpuGarbageLink garbage_;
  GLuint vertexArray_ = 0;
  GLuint vertices_ = 0;
  GLuint indices_ = 0;
  std::vector<Section> sections_;
  bool has_[6] = {};
  bool indexed_ = false;
  bool invalid_ = false;
  bool ready_ = false;
  std::size_t section_ = 0;      // the one being copied
  std::size_t sectionDone_ = 0;  // its bytes already copied
  std::size_t totalBytes_ = 0;
};

}  // namespace habitaro
