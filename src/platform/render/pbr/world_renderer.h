#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/gl_handle.h"
#include "platform/render/gpu_pictures.h"
#include "platform/render/pbr/gpu_garbage.h"
#include "platform/render/pbr/msaa_buffers.h"
#include "platform/render/pbr/pbr_program.h"
#include "platform/render/pbr/world_frame_key.h"
#include "platform/render/render_pass.h"
#include "platform/world/bounds.h"
#include "platform/world/gpu_slot.h"
#include "platform/world/mesh.h"

namespace habitaro {

class Camera;
class GameObject;
class Material;
struct MaterialTexture;
class GpuMesh;
class Renderer;
class RenderTexture;
struct Rect;
class UploadBudget;

struct WorldRendererSettings {
  // Bytes of meshes and pictures copied to the GPU per frame at most.
  std::size_t uploadBytesPerFrame = std::size_t{8} << 20;
  // Samples per pixel of the offscreen buffers cameras draw into (fewer if the GPU has fewer).
  int samples = 4;
  // A frame whose key (WorldFrameKey: cameras, drawn objects, their meshes, materials and
  // pictures) equals the last one's shows the pictures the last one made instead of drawing them
  // again.
  bool reuseUnchangedFrames = false;
  // Each material drawn by the 3D shader compiled for what it uses (PbrFeatures); false draws
  // every one with the shader that has every feature (the same picture, for comparisons).
  bool shaderVariants = true;
};

// What one frame of the 3D pass did.
struct WorldStats {
  int cameras = 0;
  int drawCalls = 0;  // every glDraw* call of the pass: materials, contact shadows, composites
  int shadowDrawCalls = 0;  // contact shadows made and drawn
  int shadowsMade = 0;      // contact shadow pictures made anew (the others were kept)
  int renderersDrawn = 0;   // per camera
  std::size_t triangles = 0;
  std::size_t uploadedBytes = 0;
  // What the pass's GPU copies of meshes (vertex and index buffers) and material pictures (with
  // their mipmaps) hold at the end of the frame, whatever frame made them.
  std::size_t meshBytesOnGpu = 0;
  std::size_t textureBytesOnGpu = 0;
  int waitingRenderers = 0;  // renderers whose mesh or pictures are not all on the GPU yet
  // Nothing changed since the last frame: its pictures were shown again, nothing drawn anew
  // (drawCalls counts the composites only).
  bool reused = false;
  // Wall time on the CPU: from the start of the pass to its last draw call (walking the scene,
  // uploads, sorting, uniforms, draws), then the multisample resolves into the destinations (a
  // software rasteriser finishes the pass's drawing inside them).
  double cpuMilliseconds = 0.0;
  double resolveMilliseconds = 0.0;
  // The part of cpuMilliseconds spent inside the material draw calls: the driver's (a software
  // one transforms the vertices there), not the pass's own work.
  double insideDrawCallsMilliseconds = 0.0;
};

// The 3D pass. For every enabled Camera on an object active in the hierarchy (outside canvases,
// which belong to the UI), in ascending depth:
// into the screen (the frame's target) or the camera's RenderTexture, cleared as the camera
// says, the enabled Renderers on active objects whose layer is in the camera's culling mask:
// opaque and alpha-masked ones first (those casting no shadow, then floor by floor the soft
// contact shadows on it and the models standing on it: see ContactShadows; a model is an object
// with a BoxCollider and everything under it, else a renderer alone), then the alpha-blended and
// transmissive ones from the farthest to the nearest (a double-sided one shading only its surface
// nearest the viewer). Transmissive materials show what was drawn before them: when a camera has
// any, what it drew so far is copied into a mipmapped picture first. Each camera draws into a 4x
// multisampled buffer that is resolved into its destination at the end of the pass: straight into
// an RGBA8 framebuffer like the buffer, else (a window's surface, with or without alpha, of any
// depth) into a picture of its own that is then drawn over the destination.
//
// Shading: metallic-roughness with the material extensions of material.h (see the shader), lit by
// a studio made in code (StudioEnvironment)
// turned with the camera's heading, and its key light. Camera clear colours are display colours,
// as the UI's are (written as given, not tone mapped).
//
// Uploads: a mesh and each picture its materials use are copied through their GpuSlot, shared by
// every renderer that shows them, within WorldRendererSettings::uploadBytesPerFrame per frame
// (meshes in buffer slices, pictures in bands of rows, mipmaps made at the end); then the mesh's
// CPU arrays are released and the material texture's hold on its picture is let go, at once or
// on the first frame nothing else holds the picture any more. A renderer
// is drawn from the first frame its mesh and pictures are all there.
//
// A renderer with instances (MeshInstances) draws each sub-mesh once for all of them
// (glDrawElementsInstanced, the matrices at attributes 6 to 9); its bounds, and so its contact
// shadow, take in every instance.
//
// Skinned renderers are drawn in their bind pose: through their first bone's matrix and inverse
// bind matrix, or their own object's without bones.
//
// Nothing is done, and no GL object made, on frames without cameras.
class WorldRenderer : public RenderPass, public GpuPictures {
 public:
  explicit WorldRenderer(const WorldRendererSettings& settings = {});
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;
  ~WorldRenderer() override;

  void render(Scene& scene, const FrameTarget& target) override;
  // The first half of render() without touching the target: finds this frame's cameras and
  // objects and uploads what they need. True when the frame would show the last one's pictures
  // again (WorldRendererSettings::reuseUnchangedFrames); the render() that follows in the same
  // frame draws from what was found here, unless discardPrepared() drops it.
  bool prepareFrame(Scene& scene, const FrameTarget& target);
  void discardPrepared() { prepared_ = false; }
  // Whether render() would draw this scene's frame with at least one camera (on frames without,
  // it draws nothing).
  static bool hasCameras(const Scene& scene);

  const WorldStats& stats() const { return stats_; }
  // The framebuffer holding what cameras drew into `texture` (its colour is a GL texture), or 0
  // before one did.
  GLuint framebufferOf(const RenderTexture& texture) const;
  // What cameras drew into the render texture whose stand-in `picture` is (asTexture()).
  GLuint textureOf(const Texture& picture) const override;
  WorldRendererSettings& settings() { return settings_; }
  // The 3D shader's programs made so far (none before the first frame with a camera).
  const PbrPrograms* programs() const;

 private:
  struct Item {
    Renderer* renderer;
    int layer;
    glm::mat4 model;
    Bounds bounds;
    const GameObject* shadowOwner;
  };
  struct Destination {
    const RenderTexture* texture;  // null: the screen
    MsaaBuffers* buffers;
    GLuint framebuffer;
    int width;
    int height;
    bool composite;  // drawn over the target instead of replacing it
  };
  struct Gpu;
  using WallClock = std::chrono::steady_clock;

  void start();
  void countGpuBytes();
  void collect(GameObject& object, std::vector<const Camera*>& cameras);
  bool prepare(Renderer& renderer, UploadBudget& budget);
  // Where the camera draws; nullopt for a render texture of a size the GPU does not take.
  std::optional<Destination> destinationFor(const Camera& camera, const FrameTarget& target,
                                            std::vector<Destination>& used);
  void drawCamera(const Camera& camera, const Destination& destination);
  void drawItem(const Item& item, const glm::mat4& viewProjection);
  // Binds the material's textures and uniforms to the program made for it and the mesh's
  // `geometry` features (instancing, missing normals or tangents), and returns it.
  const PbrProgram& bindMaterial(const Material& material, PbrFeatures geometry);
  // The program for `features`, in use and given this camera's uniforms.
  const PbrProgram& useProgram(PbrFeatures features);
  void bindInstanceMatrices(GLuint buffer, std::size_t first);
  void drawSubMesh(const GpuMesh& gpuMesh, GLenum primitive, const Mesh::SubMesh& sub,
                   std::size_t instances);
  // Makes the contact shadows of this frame's models that changed (ContactShadows).
  void updateShadows();
  // The level of the floor the item's model stands on, -1 for an item casting no shadow.
  int shadowLevelOf(const Item& item) const;
  // Resolves what the camera drew so far into a mipmapped picture that transmissive materials
  // sample (the camera's `area` of it), and binds it.
  void copyOpaquePass(const Destination& destination, const Rect& area);
  // Resolves what was drawn into the destination; `again` shows the last resolve once more.
  void finish(const Destination& destination, bool again = false);
  void writeKey(const std::vector<const Camera*>& cameras, const FrameTarget& target,
                WorldFrameKey& key) const;

  WorldRendererSettings settings_;
  std::shared_ptr<GpuGarbage> garbage_ = std::make_shared<GpuGarbage>();
  std::unique_ptr<Gpu> gpu_;
  std::vector<Item> items_;
  struct ShownTexture {
    const Texture* picture;
    std::weak_ptr<GpuResource> gpu;  // the render texture's GPU copy; the name dies with it
    GLuint texture;
  };
  std::vector<ShownTexture> shown_;
  WorldStats stats_;
  WorldFrameKey key_;      // this frame's
  WorldFrameKey lastKey_;  // the last drawn frame's; empty when there is none to show again
  std::vector<Destination> lastUsed_;
  // What prepareFrame found, for the render() of the same frame.
  bool prepared_ = false;
  bool unchanged_ = false;
  std::vector<const Camera*> cameras_;
  WallClock::time_point begin_;
};

}  // namespace habitaro
