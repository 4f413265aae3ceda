#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/pbr/gpu_garbage.h"
#include "platform/render/pbr/upload_budget.h"
#include "platform/world/gpu_slot.h"
#include "platform/world/mesh.h"

namespace habitaro {

// A mesh's instance matrices on the GPU: one buffer of mat4 columns that the instanced draw reads
// at attribute locations kInstanceAttribute.. + 3, one matrix per instance. The matrices that
// mirror (a negative determinant) come after the others, so that each half is drawn with its
// own winding. Copied over as many frames as the upload budget asks.
class GpuInstances : public GpuResource {
 public:
  static constexpr GLuint kInstanceAttribute = 6;

  GpuInstances(const MeshInstances& instances, GpuGarbageLink garbage);
  ~GpuInstances() override;

  bool upload(UploadBudget& budget);
  bool ready() const { return ready_; }
  bool ownedBy(const GpuGarbage* garbage) const { return garbage_.lock().get() == garbage; }

  GLuint buffer() const { return buffer_; }
  std::size_t count() const { return count_; }
  // Instances [0, firstMirrored) keep the winding, [firstMirrored, count) turn it over.
  std::size_t firstMirrored() const { return firstMirrored_; }

 private:
  GpuGarbageLink garbage_;
  GLuint buffer_ = 0;
  std::vector<glm::mat4> pending_;  // freed once uploaded
  std::size_t done_ = 0;            // bytes copied
  std::size_t count_ = 0;
  std::size_t firstMirrored_ = 0;
  bool ready_ = false;
};

}  // namespace habitaro
