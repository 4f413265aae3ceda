#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/gl_handle.h"
#include "platform/render/pbr/contact_shadow_program.h"
#include "platform/world/bounds.h"
#include "platform/world/gpu_slot.h"

namespace habitaro {

class GameObject;
class GpuMesh;
class Mesh;

// One renderer that casts a contact shadow, as the 3D pass found it this frame.
struct ShadowCaster {
  const GameObject* owner;  // the model: casters of one owner share one shadow
  const Mesh* mesh;
  const GpuMesh* gpuMesh;                    // on the GPU and ready
  std::shared_ptr<GpuResource> gpuResource;  // gpuMesh, as its slot holds it
  glm::mat4 model;
  Bounds bounds;  // world
};

// What the last update() did.
struct ContactShadowStats {
  int shadows = 0;   // models with a shadow
  int rendered = 0;  // shadow pictures made anew (the others were kept)
  int drawCalls = 0;
};

// Soft contact shadows from the parts of each model near its floor.
//
// Each model's shadow is a small square picture of the floor under it: its meshes drawn straight
// from below into it, in four bands of height over the model's lowest point, each texel of a
// band taking the part nearest the floor (1 at the floor, fading to 0 at a slab's height above
// it: half the model's height, so a lamp's shade high over its base leaves no mark), then each
// band blurred the wider the higher it lies, so the shadow is dark and tight where the model
// touches the floor and softens as its parts rise. The picture is laid on the floor, a hair above
// it (so a thin rug under the model takes the shadow too), and darkens what it covers. The floor
// is the plane of the model's lowest point, or the height a ContactShadowFloor on the model's
// object gives (the plane a placed model stands on): a model lifted off it keeps its picture,
// fading as it rises, and leaves none a slab's height up.
//
// A model's picture is kept while its meshes and their pose relative to its lowest point stay as
// they were: turning the camera, moving the model over its floor, lifting it or turning it about
// the vertical (the picture is laid in the model's own frame) makes none anew. A model gone from
// the frame loses its picture.
//
// Levels: models stand on floors at different heights (the room's floor, a table's top). The 3D
// pass draws, from the lowest floor up, the shadows on each floor and then the models standing on
// it, so a shadow darkens what lies under it (and the models of lower floors) but never the model
// that casts it.
//
// Needs a current GLES 3 context from construction to destruction.
class ContactShadows {
 public:
  ContactShadows();
  ContactShadows(const ContactShadows&) = delete;
  ContactShadows& operator=(const ContactShadows&) = delete;
  ~ContactShadows();

  // This frame's casters, in the pass's order (each owner's casters in the same order from frame
  // to frame). Makes the pictures that changed; leaves the framebuffer binding at 0.
  ContactShadowStats update(const std::vector<ShadowCaster>& casters);

  // The level of the floor the owner's shadow lies on (0 the lowest), or -1 for an owner without
  // a shadow this frame.
  int levelOf(const GameObject* owner) const;
  int levelCount() const { return levels_; }

  // Draws the shadows of `level` whose owners `shown` holds, into the bound framebuffer over what
  // is there (depth-tested, writing no depth). Leaves blending and polygon offset off, depth
  // writes on, its own program bound. Returns the draw calls made.
  int draw(int level, const std::unordered_set<const GameObject*>& shown,
           const glm::mat4& viewProjection);

 private:
  struct Shadow;
  struct Gpu;

  // Draws the shadow's picture; `relative` is each caster's model matrix in the model's own
  // frame (under its object at its lowest point, turned with it).
  void render(Shadow& shadow, const std::vector<const ShadowCaster*>& casters,
              const std::vector<glm::mat4>& relative);

  std::unique_ptr<Gpu> gpu_;
  std::vector<std::unique_ptr<Shadow>> shadows_;  // this frame's, by floor height
  std::unordered_map<const GameObject*, int> levelOf_;
  int levels_ = 0;
};

}  // namespace habitaro
