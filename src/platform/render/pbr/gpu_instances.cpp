/*
 * Holds a mesh's instance matrices in one GL buffer, filled in slices as the budget allows. The
 * constructor sorts a CPU copy and reserves the storage, upload() is called until it returns true,
 * and the destructor hands the buffer's name and byte count back to the shared garbage.
 */
#include "platform/render/pbr/gpu_instances.h"

#include <algorithm>

namespace habitaro {

GpuInstances::GpuInstances(const MeshInstances& instances, GpuGarbageLink garbage)
    : garbage_(std::move(garbage)), pending_(instances.matrices) {
  const auto keepsWinding = [](const glm::mat4& m) {
    return glm::determinant(glm::mat3(m)) >= 0.0f;
  };
  // stable_partition keeps the order within each half: matrices with determinants 2, -1, 3 end up
  // as 2, 3, -1, and firstMirrored_ becomes 2.
  firstMirrored_ = static_cast<std::size_t>(
      std::stable_partition(pending_.begin(), pending_.end(), keepsWinding) - pending_.begin());
  count_ = pending_.size();
  const std::size_t bytes = count_ * sizeof(glm::mat4);
  if (const std::shared_ptr<GpuGarbage> tally = garbage_.lock()) tally->meshBytes += bytes;
  glGenBuffers(1, &buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
}

GpuInstances::~GpuInstances() {
  const std::shared_ptr<GpuGarbage> garbage = garbage_.lock();
  if (!garbage) return;
  garbage->meshBytes -= count_ * sizeof(glm::mat4);
  if (buffer_) garbage->buffers.push_back(buffer_);
}

bool GpuInstances::upload(UploadBudget& budget) {
  if (ready_) return true;
  const std::size_t total = pending_.size() * sizeof(glm::mat4);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  while (done_ < total) {
    const std::size_t granted = budget.grant(total - done_, 64 * 1024);
    if (granted == 0) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pending_.data());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(done_), static_cast<GLsizeiptr>(granted),
                    bytes + done_);
    done_ += granted;
  }
  // Swapping with an empty vector frees the capacity, which clear() would keep.
  std::vector<glm::mat4>().swap(pending_);
  ready_ = true;
  return true;
}

}  // namespace habitaro
