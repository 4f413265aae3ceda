#pragma once

#include <GLES3/gl3.h>

#include <cstddef>

#include "platform/render/pbr/gpu_garbage.h"
#include "platform/render/pbr/upload_budget.h"
#include "platform/world/gpu_slot.h"
#include "platform/world/material.h"

namespace habitaro {

// A material's picture on the GPU with its sampler settings and a full mipmap chain, sRGB or
// linear as the material texture says. The storage is made with the first band; rows go up in
// bands as the upload budget allows; after the last band the mipmaps are made and the material
// texture's hold on the picture is let go. A compressed picture (ETC2 blocks) goes up as it is,
// level by level in bands of block rows, with the mipmap levels it brings (none are made).
class GpuTexture : public GpuResource {
 public:
  // A picture without whole pixels, or larger than the GPU takes, is invalid(): the material is
  // drawn as if it had no such texture.
  GpuTexture(const MaterialTexture& texture, GpuGarbageLink garbage);
  ~GpuTexture() override;

  // Copies the next band of rows within `budget`; true once the picture is on the GPU.
  bool upload(const MaterialTexture& texture, UploadBudget& budget);
  bool ready() const { return ready_; }
  bool invalid() const { return invalid_; }
  bool ownedBy(const GpuGarbage* garbage) const { return garbage_.lock().get() == garbage; }
  GLuint texture() const { return texture_; }
  // Rows top first (ETC2 blocks) rather than bottom first.
  bool compressed() const { return compressed_; }
  // The storage of every mipmap level (0 until the first band went up).
  std::size_t bytes() const { return bytes_; }

 private:
  void allocate(const MaterialTexture& texture);
  void allocateCompressed(const MaterialTexture& texture);
  bool uploadCompressed(const MaterialTexture& texture, UploadBudget& budget);
  void setSampling(const MaterialTexture& texture, bool mipmaps);

  GpuGarbageLink garbage_;
  GLuint texture_ = 0;
  int width_ = 0;
  int height_ = 0;
  int rowsDone_ = 0;  // block rows for a compressed picture
  int levelsDone_ = 0;
  std::size_t bytes_ = 0;
  bool invalid_ = false;
  bool compressed_ = false;
  bool ready_ = false;
};

}  // namespace habitaro
