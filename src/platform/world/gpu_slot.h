#pragma once

#include <memory>

namespace habitaro {

// What the renderer keeps on the GPU for a mesh or a picture. The world types carry it without
// knowing GL; the renderer makes it on first use and its destructor gives the GL names back to
// the renderer (which deletes them on its own thread, with its context current).
class GpuResource {
 public:
  virtual ~GpuResource() = default;
};

// Shared by every copy of a mesh or picture: the data is uploaded once for all of them.
struct GpuSlot {
  std::shared_ptr<GpuResource> resource;
};

}  // namespace habitaro
