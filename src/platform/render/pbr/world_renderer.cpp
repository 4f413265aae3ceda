/*
 * Draws the scene's 3D cameras with OpenGL ES 3. prepareFrame walks the scene for cameras and
 * renderers, uploads meshes, instances and pictures within a byte budget, leaves out renderers
 * that are not ready, and writes a key that tells whether the last pictures can be shown again.
 * render then updates the contact shadows, draws camera by camera into multisampled buffers
 * (opaque, then blended) and resolves each destination once at the end. GPU copies live in slots
 * on the shared scene data, so they are checked against this pass's garbage object, which also
 * collects GL names to delete.
 */
#include "platform/render/pbr/world_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/game_object.h"
#include "platform/render/gles_error.h"
#include "platform/render/pbr/contact_shadows.h"
#include "platform/render/pbr/gpu_instances.h"
#include "platform/render/pbr/gpu_mesh.h"
#include "platform/render/pbr/gpu_texture.h"
#include "platform/render/pbr/studio_environment.h"
#include "platform/render/pbr/upload_budget.h"
#include "platform/scene.h"
#include "platform/tree_walk.h"
#include "platform/ui/canvas.h"
#include "platform/world/box_collider.h"
#include "platform/world/camera.h"
#include "platform/world/material.h"
#include "platform/world/mesh_renderer.h"

namespace habitaro {

namespace {

// The index is the slot number used throughout: texture unit, bit in the texture mask, and place
// in the uvTransform and uvSet arrays. normalTexture, for instance, is slot 2, so it is bound to
// unit 2 and sets bit 4. The order has to agree with MaterialSlot, whose values featuresOf shifts
// by.
constexpr const char* kSlotProperties[kMaterialSlots] = {
    "baseColorTexture",       "metallicRoughnessTexture", "normalTexture",
    "occlusionTexture",       "emissiveTexture",          "transmissionTexture",
    "thicknessTexture",       "clearcoatTexture",         "clearcoatRoughnessTexture",
    "clearcoatNormalTexture", "sheenColorTexture",        "sheenRoughnessTexture",
    "specularTexture",        "specularColorTexture"};

// The material extensions' factors and colours with their defaults, as bindMaterial sets them
// and the frame key counts them.
constexpr std::pair<const char*, float> kExtensionFloats[] = {
    {"ior", 1.5f},
    {"transmissionFactor", 0.0f},
    {"thicknessFactor", 0.0f},
    {"attenuationDistance", 0.0f},  // 0 stands for infinite: no attenuation
    {"clearcoatFactor", 0.0f},
    {"clearcoatRoughnessFactor", 0.0f},
    {"clearcoatNormalScale", 1.0f},
    {"sheenRoughnessFactor", 0.0f},
    {"specularFactor", 1.0f}};
// One number stands for all four components of the default, so 1 is white and 0 is black.
constexpr std::pair<const char*, float> kExtensionColors[] = {
    {"attenuationColor", 1.0f}, {"sheenColorFactor", 0.0f}, {"specularColorFactor", 1.0f}};

// Transmissive surfaces show what the opaque pass drew behind them, so they are drawn after it
// with the blended ones.
bool drawnAfterOpaque(const Material& material) {
  // drawCamera sorts renderers with this test and drawItem picks sub-meshes with it; if the two
  // differed, a sub-mesh could be drawn in neither pass. Alpha-masked materials without
  // transmission stay in the opaque pass.
  return material.alphaMode == MaterialAlphaMode::Blend ||
         material.getFloat("transmissionFactor", 0.0f) > 0.0f;
}

// The parts of the 3D shader a material drawn with the textures of `mask` needs (each test as
// the shader makes it on the uniforms bindMaterial sets).
PbrFeatures featuresOf(const Material& material, int mask) {
  using namespace pbr_feature;
  // The texture mask becomes the low bits of the features unchanged, one bit per slot. A feature
  // flag that shared a bit with a slot would be switched on by that slot's texture.
  PbrFeatures features = static_cast<PbrFeatures>(mask);
  if (material.unlit) features |= kUnlit;
  if (material.alphaMode == MaterialAlphaMode::Mask) features |= kAlphaMask;
  if (material.alphaMode == MaterialAlphaMode::Blend) features |= kAlphaBlend;
  if (material.getFloat("transmissionFactor", 0.0f) > 0.0f) features |= kTransmission;
  const float attenuation = material.getFloat("attenuationDistance", 0.0f);
  // Both 0 and infinity mean no attenuation, and bindMaterial sends infinity as 0, so neither asks
  // for the volume code.
  if (std::isfinite(attenuation) && attenuation > 0.0f) features |= kVolume;
  if (material.getFloat("clearcoatFactor", 0.0f) > 0.0f) features |= kClearcoat;
  const glm::vec4 sheen = material.getColor("sheenColorFactor", glm::vec4(0.0f));
  // One channel above 0 is enough: a pure blue sheen still needs the code.
  if (std::max(sheen.r, std::max(sheen.g, sheen.b)) > 0.0f) features |= kSheen;
  const glm::vec3 specularColor =
      glm::vec3(material.getColor("specularColorFactor", glm::vec4(1.0f)));
  // The shifts bind tighter than the bitwise or, so this is the union of the two slots' bits.
  const int specularSlots = 1 << static_cast<int>(MaterialSlot::Specular) |
                            1 << static_cast<int>(MaterialSlot::SpecularColor);
  // Factor 1 and white are the neutral values, so a smaller factor needs the feature as much as a
  // tint does. A texture in either slot needs it too, even with neutral factors.
  if (material.getFloat("specularFactor", 1.0f) != 1.0f || specularColor != glm::vec3(1.0f) ||
      (mask & specularSlots) != 0)
    features |= kSpecular;
  return features;
}

// A camera's render texture on the GPU: the picture it ends up in and the multisampled buffers
// it is drawn in first.
class GpuRenderTexture : public GpuResource {
 public:
  // The size is fixed for the object's life, since glTexStorage2D storage cannot be resized. The
  // texture has a single level, so its minifying filter must be one that reads no mipmaps. Leaves
  // its own framebuffer bound; destinationFor binds the multisampled one afterwards.
  GpuRenderTexture(const RenderTexture& texture, int samples, std::shared_ptr<GpuGarbage> garbage)
      : garbage_(garbage) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, texture.width(), texture.height());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    buffers.ensure(texture.width(), texture.height(), samples, *garbage);
  }
  // The last reference may be dropped far from the render pass, so the GL names are handed over
  // here and not deleted on the spot. Once the garbage object is gone there is nobody to hand them
  // to.
  ~GpuRenderTexture() override {
    const std::shared_ptr<GpuGarbage> garbage = garbage_.lock();
    if (!garbage) return;
    garbage->textures.push_back(texture_);
    garbage->framebuffers.push_back(framebuffer_);
    buffers.release(*garbage);
  }
  // The link does not keep the garbage object alive; after that object's end it locks to null,
  // which matches no live pass.
  bool ownedBy(const GpuGarbage* garbage) const { return garbage_.lock().get() == garbage; }
  GLuint texture() const { return texture_; }
  GLuint framebuffer() const { return framebuffer_; }

  MsaaBuffers buffers;

 private:
  GpuGarbageLink garbage_;
  GLuint texture_ = 0;
  GLuint framebuffer_ = 0;
};

// The GPU copy in `slot` if this pass made it, else a new one made by `make` (a copy another
// pass made belongs to another context).
template <class Resource, class Make>
Resource* slotResource(GpuSlot& slot, const GpuGarbage* owner, Make make) {
  // The cast gives null for an empty slot as well as for a resource of another kind, so both lead
  // to `make`. When `make` returns null the slot keeps what it had and the caller gets null.
  auto* resource = dynamic_cast<Resource*>(slot.resource.get());
  if (resource && resource->ownedBy(owner)) return resource;
  std::shared_ptr<Resource> made = make();
  if (!made) return nullptr;
  resource = made.get();
  slot.resource = std::move(made);
  return resource;
}

// The lookup for drawing: it creates nothing, and gives null for an empty slot, for another pass's
// copy and for one whose upload is not complete.
template <class Resource>
Resource* readyResource(const GpuSlot& slot, const GpuGarbage* owner) {
  auto* resource = dynamic_cast<Resource*>(slot.resource.get());
  return resource && resource->ownedBy(owner) && resource->ready() ? resource : nullptr;
}

// Gives the matrix that takes a mesh's uv to the picture's uv: scale first, then rotation, then
// offset. With scale 2, a quarter turn and offset (0, 1), uv (1, 0) becomes (2, 0), then (0, -2),
// then (0, -1).
glm::mat3 uvTransform(const MaterialTexture& texture) {
  const float c = std::cos(texture.rotation);
  const float s = std::sin(texture.rotation);
  // offset + rotate(rotation) * (scale * uv), with the rotation as model files define it.
  const glm::mat3 translation(1, 0, 0, 0, 1, 0, texture.offset.x, texture.offset.y, 1);
  // glm takes the numbers column by column, so the first column is (c, -s, 0), and a positive
  // angle turns (1, 0) towards -v.
  const glm::mat3 rotation(c, -s, 0, s, c, 0, 0, 0, 1);
  const glm::mat3 scale(texture.scale.x, 0, 0, 0, texture.scale.y, 0, 0, 0, 1);
  return translation * rotation * scale;
}

// The camera's heading as a turn of the studio: studio +z is the camera's forward on the ground.
glm::mat3 studioRotationFor(const glm::mat4& cameraWorld) {
  // The third column of the world matrix is the camera's own +z axis in world space. Dropping its
  // height keeps the studio upright however the camera is tilted.
  glm::vec3 forward = glm::vec3(cameraWorld[2]);
  forward.y = 0.0f;
  // A camera looking straight up or down has no heading, and normalizing a zero vector would give
  // NaN. The limit is on the squared length, so it stands for a length of 0.0001.
  if (glm::dot(forward, forward) < 1e-8f) forward = glm::vec3(0.0f, 0.0f, 1.0f);
  forward = glm::normalize(forward);
  // Up and forward are perpendicular unit vectors, so the cross product already has unit length.
  // For forward (0, 0, 1) it is (1, 0, 0), and the whole turn is the identity.
  const glm::vec3 right = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), forward);
  // Columns: studio axes in world space; its transpose takes world directions to the studio.
  const glm::mat3 studioToWorld(right, glm::vec3(0.0f, 1.0f, 0.0f), forward);
  // The axes are orthonormal, so the transpose is the inverse.
  return glm::transpose(studioToWorld);
}

// Topologies other than points and lines are drawn as triangles.
GLenum primitiveOf(MeshTopology topology) {
  switch (topology) {
    case MeshTopology::Points:
      return GL_POINTS;
    case MeshTopology::Lines:
      return GL_LINES;
    default:
      return GL_TRIANGLES;
  }
}

// The bind-pose model matrix of a renderer whose object's world matrix is `world`.
glm::mat4 modelMatrixOf(const Renderer& renderer, const glm::mat4& world) {
  // A skinned mesh is drawn rigidly, without moving vertices by their bones. In the bind pose,
  // each bone's matrix times its inverse bind matrix gives the same placement, so the first bone
  // is enough to find it. Without bones, or with the first one gone, the object's own matrix is
  // used; a missing inverse bind matrix counts as the identity.
  const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&renderer);
  if (!skinned || skinned->bones.empty()) return world;
  const GameObject* bone = skinned->bones.front().get();
  if (!bone) return world;
  const glm::mat4 inverseBind =
      skinned->inverseBindMatrices.empty() ? glm::mat4(1.0f) : skinned->inverseBindMatrices.front();
  return bone->transform().localToWorld() * inverseBind;
}

}  // namespace

// What every 3D program of a camera is given, kept so that a program first used halfway through
// the camera gets it too.
struct CameraUniforms {
  glm::mat4 viewProjection{1.0f};
  glm::vec3 eye{0.0f};
  glm::mat3 studio{1.0f};
  // Direction towards the key light in world space.
  glm::vec3 light{0.0f};
  bool hasSceneColor = false;
  // The camera's area in the target as x, y, width and height in pixels; copyOpaquePass sets it
  // together with the size and level count below.
  glm::vec4 sceneViewport{0.0f};
  glm::vec2 sceneSize{0.0f};
  float sceneMaxLod = 0.0f;
  // useProgram compares this with the number a program last received, so a change made without
  // counting up would not reach programs already used for this camera.
  std::uint64_t version = 1;  // counted up on every change
};

// The state that needs a GL context. start() makes it in the first frame that has a camera, so
// scenes without 3D cameras do not pay for it.
struct WorldRenderer::Gpu {
  PbrPrograms programs;
  CameraUniforms camera;
  ContactShadows shadows;
  CompositeProgram composite;
  GlTexture environment = makeGlTexture();
  // Number of the last, roughest cube map level.
  float environmentMaxLod = 0.0f;
  std::array<glm::vec3, 9> irradianceSh{};
  StudioLight key{};
  int samples = 4;
  MsaaBuffers screen;
  // The resolved picture drawn over the destination: for cameras that draw over the frame
  // instead of clearing it, and for destinations that do not take the resolve (a window).
  GlTexture overlay;
  GlFramebuffer overlayFramebuffer;
  // The size the overlay was made for; another size needs a new texture, since its storage is
  // immutable.
  int overlayWidth = 0;
  int overlayHeight = 0;
  // ES 3 draws with a vertex array bound; this one has no attribute arrays switched on, since the
  // composite draw is given none.
  GlVertexArray emptyArray = makeGlVertexArray();
  // The opaque pass of the camera being drawn, resolved with mipmaps, for transmission.
  GlTexture sceneColor;
  GlFramebuffer sceneFramebuffer;
  int sceneWidth = 0;
  int sceneHeight = 0;
  int sceneLevels = 0;
};

WorldRenderer::WorldRenderer(const WorldRendererSettings& settings) : settings_(settings) {}

// The screen buffers go to the garbage first, so that emptying it takes them along. Needs the
// pass's GL context to be current.
WorldRenderer::~WorldRenderer() {
  if (gpu_) gpu_->screen.release(*garbage_);
  garbage_->empty();
}

// Makes the GPU state, then computes the studio on the CPU and uploads it as a cube map. Runs
// once, with the context current.
void WorldRenderer::start() {
  gpu_ = std::make_unique<Gpu>();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // The inner max keeps the upper bound at 1 or more, as std::clamp requires, even if the query
  // left 0. Asking for 8 samples where the GPU offers 4 gives 4; asking for 0 gives 1.
  gpu_->samples = std::clamp(settings_.samples, 1, std::max(maxSamples, 1));

  const StudioEnvironment studio = StudioEnvironment::generate();
  const int levels = static_cast<int>(studio.levels.size());
  glBindTexture(GL_TEXTURE_CUBE_MAP, gpu_->environment.get());
  glTexStorage2D(GL_TEXTURE_CUBE_MAP, levels, GL_RGBA16F, studio.size, studio.size);
  // Unpack state is shared by the whole context. A row length left by another upload would make GL
  // read the faces below with the wrong stride.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  for (int level = 0; level < levels; ++level) {
    const int side = std::max(studio.size >> level, 1);
    // Half floats in one face, four per texel. At side 64 that is 16384, so face 2 starts at
    // element 32768 of the level's array.
    const std::size_t faceHalfs = static_cast<std::size_t>(side) * side * 4;
    for (int face = 0; face < 6; ++face) {
      glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), level, 0, 0, side,
                      side, GL_RGBA, GL_HALF_FLOAT,
                      studio.levels[static_cast<std::size_t>(level)].data() + face * faceHalfs);
    }
  }
  // Blending between levels lets a roughness that falls between two prefiltered steps be sampled
  // smoothly.
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gpu_->environmentMaxLod = static_cast<float>(levels - 1);
  gpu_->irradianceSh = studio.irradianceSh;
  gpu_->key = studioKeyLight();
}

// Gives 0 when the texture has no copy from this pass yet. Callers have to read that as "none",
// since GL itself takes 0 for the default framebuffer.
GLuint WorldRenderer::framebufferOf(const RenderTexture& texture) const {
  const auto* gpu = dynamic_cast<const GpuRenderTexture*>(texture.gpu.resource.get());
  return gpu && gpu->ownedBy(garbage_.get()) ? gpu->framebuffer() : 0;
}

// Null until the first frame with a camera has run start().
const PbrPrograms* WorldRenderer::programs() const {
  return gpu_ ? &gpu_->programs : nullptr;
}

// Finds the GL texture behind a render texture's picture, or 0. Entries are matched by address, so
// one whose GPU copy has died is passed over: a new picture may since have been given the same
// address.
GLuint WorldRenderer::textureOf(const Texture& picture) const {
  for (const ShownTexture& shown : shown_) {
    if (shown.picture == &picture && !shown.gpu.expired()) return shown.texture;
  }
  return 0;
}

// Collects, uploads and compares, but draws nothing into the destinations. Returns true when the
// pictures of the last drawn frame still hold. It may be called ahead of render(), which then uses
// its results and so needs the same scene and target; render() calls it itself otherwise.
bool WorldRenderer::prepareFrame(Scene& scene, const FrameTarget& target) {
  begin_ = WallClock::now();
  prepared_ = true;
  unchanged_ = false;
  stats_ = {};
  std::erase_if(shown_, [](const ShownTexture& shown) { return shown.gpu.expired(); });
  cameras_.clear();
  items_.clear();
  for (std::size_t i = 0; i < scene.rootCount(); ++i)
    collect(scene.root(i), cameras_);
  // Counted before the early return too, so the statistics are right in a frame without cameras.
  countGpuBytes();
  if (cameras_.empty()) {
    // What the screen buffers hold may be drawn over before cameras come back.
    lastUsed_.clear();
    // Clearing the key also releases the GPU copies it was holding.
    lastKey_.clear();
    return false;
  }
  if (!gpu_) start();
  // Done before the uploads, so that what died since the last frame gives its memory back first.
  garbage_->empty();
  // Lower depths are drawn first and later cameras go over them. The stable sort keeps cameras of
  // equal depth in scene order, so the picture does not change from frame to frame.
  std::stable_sort(cameras_.begin(), cameras_.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

  // One budget for the whole scene, spent in the order of the walk, so earlier renderers tend to
  // appear first.
  UploadBudget budget(settings_.uploadBytesPerFrame);
  // The test does the uploading as a side effect. A renderer with parts still missing is dropped
  // for this frame and tried again in the next, so a model's mesh does not show before its
  // pictures.
  std::erase_if(items_, [&](const Item& item) { return !prepare(*item.renderer, budget); });
  stats_.uploadedBytes = budget.spent();
  countGpuBytes();

  if (settings_.reuseUnchangedFrames) {
    // Written after the uploads, because the items left and their GPU copies are part of the key.
    // An empty lastUsed_ means there is no earlier picture to show, whatever the keys say.
    key_.clear();
    writeKey(cameras_, target, key_);
    unchanged_ = !lastUsed_.empty() && key_ == lastKey_;
  }
  return unchanged_;
}

// Draws the frame, or shows the last one again. When there are cameras, it leaves the target's
// framebuffer bound with a viewport over its whole area and no vertex array, on both paths, for
// whoever draws next.
void WorldRenderer::render(Scene& scene, const FrameTarget& target) {
  if (!prepared_) prepareFrame(scene, target);
  // Makes the next call prepare anew unless prepareFrame has been called for it.
  prepared_ = false;
  const std::vector<const Camera*>& cameras = cameras_;
  const WallClock::time_point begin = begin_;
  if (cameras.empty()) return;
  if (unchanged_) {
    // Cameras' render textures still hold their pictures; the screen's is shown again.
    for (const Destination& destination : lastUsed_)
      if (!destination.texture) finish(destination, true);
    stats_.cameras = static_cast<int>(cameras.size());
    stats_.reused = true;
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    glBindVertexArray(0);
    stats_.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(WallClock::now() - begin).count();
    return;
  }
  // The new key becomes the one to compare with, and the old one's storage is used again for
  // writing the next. The swap also keeps the GPU copies named in the new key alive, so their
  // addresses stay unique.
  if (settings_.reuseUnchangedFrames) std::swap(key_, lastKey_);
  // Comes before the cameras because it draws shadow pictures of its own, which the cameras then
  // share.
  updateShadows();

  // The destinations in use this frame, one per target, in the order they are first needed.
  std::vector<Destination> used;
  for (const Camera* camera : cameras) {
    const std::optional<Destination> destination = destinationFor(*camera, target, used);
    if (!destination) continue;
    drawCamera(*camera, *destination);
    ++stats_.cameras;
  }
  // Resolving waits until the last camera is done, so a target shared by several cameras is
  // resolved once and not after each of them.
  const WallClock::time_point drawn = WallClock::now();
  stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(drawn - begin).count();
  for (const Destination& destination : used)
    finish(destination);
  if (settings_.reuseUnchangedFrames) lastUsed_ = used;
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  glBindVertexArray(0);
  // Time spent on the CPU issuing the resolves, kept apart from the drawing time above.
  stats_.resolveMilliseconds =
      std::chrono::duration<double, std::milli>(WallClock::now() - drawn).count();
}

void WorldRenderer::countGpuBytes() {
  stats_.meshBytesOnGpu = garbage_->meshBytes;
  stats_.textureBytesOnGpu = garbage_->textureBytes;
}

namespace {

// The cameras collect() would find: enabled, on active objects outside canvases.
bool anyCameraBelow(const GameObject& top) {
  bool found = false;
  walkTree(top, [&](const GameObject& object) {
    // The same conditions as in collect(). If they differed, hasCameras could promise a camera
    // that prepareFrame does not find, or miss one that it does.
    if (!object.activeInHierarchy() || object.getComponent<Canvas>()) return TreeWalk::Skip;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
      const Component& component = object.component(i);
      if (!component.isDestroyed() && component.enabled() &&
          dynamic_cast<const Camera*>(&component)) {
        found = true;
        return TreeWalk::Stop;
      }
    }
    return TreeWalk::Descend;
  });
  return found;
}

}  // namespace

// Answers without a GL context and without collecting, and stops at the first camera found.
bool WorldRenderer::hasCameras(const Scene& scene) {
  for (std::size_t i = 0; i < scene.rootCount(); ++i) {
    if (anyCameraBelow(scene.root(i))) return true;
  }
  return false;
}

void WorldRenderer::collect(GameObject& top, std::vector<const Camera*>& cameras) {
  // One walk for the cameras and the renderers, depth first with a stack of its own (a model's
  // tree can be deeper than the call stack). A canvas and everything under it is the UI's. Each
  // renderer belongs to the nearest object at or above it with a collider (what a selection
  // picks), carried down the walk rather than looked up from every renderer.
  struct Pending {
    GameObject* object;
    const GameObject* colliderAbove;  // null: none above
  };
  std::vector<Pending> pending{{&top, nullptr}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    GameObject& object = *next.object;
    // The children have not been pushed yet, so leaving here drops the whole branch below.
    if (!object.activeInHierarchy() || object.getComponent<Canvas>()) continue;
    // A collider on the object itself wins over one further up. With colliders on a table and on a
    // lamp standing under it in the tree, the lamp's parts belong to the lamp.
    const GameObject* collider = object.getComponent<BoxCollider>() ? &object : next.colliderAbove;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
      Component* component = &object.component(i);
      if (component->isDestroyed() || !component->enabled()) continue;
      if (const auto* camera = dynamic_cast<const Camera*>(component)) {
        cameras.push_back(camera);
      } else if (auto* renderer = dynamic_cast<Renderer*>(component); renderer && renderer->mesh) {
        const glm::mat4 model = modelMatrixOf(*renderer, object.transform().localToWorld());
        // The bounds are put into world space here, once, for the sorting and the shadows. Without
        // a collider at or above it, the object is its own shadow owner.
        items_.push_back({renderer, object.layer(), model,
                          transformBounds(renderer->localBounds(), model),
                          collider ? collider : &object});
      }
    }
    // Pushed last to first, since the stack hands back the latest entry: the first child is
    // visited next, with its whole branch, before the second. The test comes before the decrement
    // takes effect, so an object without children does not wrap around.
    for (std::size_t i = object.childCount(); i-- > 0;)
      pending.push_back({&object.child(i), collider});
  }
}

// Moves one renderer's data towards the GPU and returns true once it can be drawn whole. False
// keeps it out of this frame; what has been sent so far stays in the slots. Needs a renderer with
// a mesh, which collect() sees to.
bool WorldRenderer::prepare(Renderer& renderer, UploadBudget& budget) {
  Mesh& mesh = *renderer.mesh;
  const GpuGarbage* owner = garbage_.get();
  bool ready = true;
  GpuMesh* gpuMesh = slotResource<GpuMesh>(mesh.gpu, owner, [&]() -> std::shared_ptr<GpuMesh> {
    if (mesh.cpuDataReleased()) return nullptr;  // uploaded by a renderer that is gone
    return std::make_shared<GpuMesh>(mesh, garbage_);
  });
  // Leaves before the waiting count below, since such a mesh is not on its way.
  if (!gpuMesh || gpuMesh->invalid()) return false;
  if (!gpuMesh->ready()) {
    ready = gpuMesh->upload(mesh, budget);
    // The CPU copy goes as soon as the last byte is up. From then on another pass cannot build its
    // own copy, which is the case the lambda above answers with null.
    if (ready) mesh.releaseCpuData();
  }
  // There is no test for readiness before this upload: its answer alone says whether the instances
  // are there.
  if (const MeshInstances* instances = renderer.instances.get()) {
    GpuInstances* gpuInstances = slotResource<GpuInstances>(instances->gpu, owner, [&] {
      return std::make_shared<GpuInstances>(*instances, garbage_);
    });
    if (!gpuInstances->upload(budget)) ready = false;
  }
  // Goes on even when the mesh is not complete, so budget left over is put to use. Objects sharing
  // a texture share its slot, and so a single upload.
  for (const std::shared_ptr<Material>& material : renderer.sharedMaterials) {
    if (!material) continue;
    for (const char* property : kSlotProperties) {
      const std::shared_ptr<const MaterialTexture>& texture = material->getTexture(property);
      if (!texture) continue;
      GpuTexture* gpuTexture =
          slotResource<GpuTexture>(texture->gpu, owner, [&]() -> std::shared_ptr<GpuTexture> {
            if (!texture->picture && !texture->compressed) return nullptr;
            return std::make_shared<GpuTexture>(*texture, garbage_);
          });
      // A picture that cannot be shown is left out of the material rather than holding it back.
      if (!gpuTexture || gpuTexture->invalid()) continue;
      // A use count of 1 means this texture is the last holder of the pixels, so letting go here
      // frees them.
      if (gpuTexture->ready()) {
        // Held elsewhere when it was uploaded (by the import, say): let it go once it is not.
        if (texture->picture && texture->picture.use_count() == 1) texture->picture.reset();
        if (texture->compressed && texture->compressed.use_count() == 1) {
          texture->compressed.reset();
        }
        continue;
      }
      // Keeps looping after an unfinished picture, so the ones behind it can still take a share of
      // the budget.
      if (!gpuTexture->upload(*texture, budget)) ready = false;
    }
  }
  if (!ready) ++stats_.waitingRenderers;
  return ready;
}

// Gives the place a camera draws into, set up the first time in a frame and shared by later
// cameras with the same target. Nothing is returned when the render texture's size cannot be used,
// and the camera is skipped.
std::optional<WorldRenderer::Destination> WorldRenderer::destinationFor(
    const Camera& camera, const FrameTarget& target, std::vector<Destination>& used) {
  const RenderTexture* texture = camera.targetTexture.get();
  // Cameras on the screen have a null texture and so match one another. The first of them
  // therefore decides for the frame whether the picture is composited.
  for (const Destination& destination : used) {
    if (destination.texture == texture) return destination;
  }
  Destination destination{texture, nullptr, target.framebuffer, target.width, target.height, false};
  if (texture) {
    GLint maxSide = 0;
    // The multisampled buffers are what has to fit, hence the renderbuffer limit. The size is
    // checked before anything is made.
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSide);
    if (texture->width() <= 0 || texture->height() <= 0 || texture->width() > maxSide ||
        texture->height() > maxSide) {
      return std::nullopt;  // a size the GPU does not take: the camera draws nothing
    }
    auto* gpu = slotResource<GpuRenderTexture>(texture->gpu, garbage_.get(), [&] {
      return std::make_shared<GpuRenderTexture>(*texture, gpu_->samples, garbage_);
    });
    // Registers the picture for textureOf once, not again in each frame. The entry dies with the
    // GPU copy.
    if (!textureOf(*texture->asTexture())) {
      shown_.push_back({texture->asTexture().get(), texture->gpu.resource, gpu->texture()});
    }
    destination.buffers = &gpu->buffers;
    destination.framebuffer = gpu->framebuffer();
    destination.width = texture->width();
    destination.height = texture->height();
  } else {
    gpu_->screen.ensure(target.width, target.height, gpu_->samples, *garbage_);
    destination.buffers = &gpu_->screen;
    // The first camera on the screen that keeps what is there draws over the frame so far.
    destination.composite = camera.clear != Camera::Clear::Color;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, destination.buffers->framebuffer);
  if (destination.composite) {
    // Nothing drawn yet, so nothing to keep: the frame's own pixels show where this stays empty.
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys the write masks and the scissor, so values left by other drawing would let old
    // pixels through.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // Transparent black is what premultiplied blending takes as nothing: one minus alpha is 1, so
    // the frame below comes through unchanged.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  used.push_back(destination);
  return destination;
}

// Draws one camera: clear, opaque items with the contact shadows between them, a copy of that
// picture if something transmits light, then the blended items. The multisampled result stays in
// the destination's buffers for finish().
void WorldRenderer::drawCamera(const Camera& camera, const Destination& destination) {
  // Bound again because destinationFor binds it for the first camera on a target only, and a
  // camera drawn in between may have left another one.
  glBindFramebuffer(GL_FRAMEBUFFER, destination.buffers->framebuffer);
  // The clear takes the whole target; what lies outside the camera's viewport is the UI's.
  glViewport(0, 0, destination.width, destination.height);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  GLbitfield clear = 0;
  if (camera.clear == Camera::Clear::Color) {
    const Color& c = camera.clearColor;
    // Colours are kept premultiplied, as the blending expects: orange (1, 0.5, 0) at alpha 0.5 is
    // cleared to (0.5, 0.25, 0, 0.5).
    glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  // A camera that clears depth but not colour draws over the picture so far without being hidden
  // by what earlier cameras put in front.
  if (camera.clear != Camera::Clear::Nothing) {
    glClearDepthf(1.0f);
    clear |= GL_DEPTH_BUFFER_BIT;
  }
  if (clear) glClear(clear);
  const Rect area = camera.viewportFor(destination.width, destination.height);
  // At least one pixel each way, so that a collapsed viewport cannot give the projection a height
  // of 0 to divide by. writeKey rounds the same way.
  const int areaWidth = std::max(1, static_cast<int>(area.width()));
  const int areaHeight = std::max(1, static_cast<int>(area.height()));
  glViewport(static_cast<GLint>(area.min.x), static_cast<GLint>(area.min.y), areaWidth, areaHeight);

  const glm::mat4 cameraWorld = camera.gameObject().transform().localToWorld();
  const glm::mat4 view = camera.viewMatrix();
  const glm::mat4 viewProjection = camera.projectionMatrix(areaWidth, areaHeight) * view;
  const glm::vec3 eye(cameraWorld[3]);
  const glm::mat3 studio = studioRotationFor(cameraWorld);

  std::vector<const Item*> opaque;
  std::vector<const Item*> blended;
  for (const Item& item : items_) {
    // The mask has one bit per layer: layer 3 is visible when bit 8 is set.
    if (((camera.cullingMask >> item.layer) & 1u) == 0) continue;
    // A renderer with both kinds of material goes into both lists, and drawItem then picks the
    // sub-meshes of the pass it is in. One without materials goes into neither.
    bool anyBlend = false;
    bool anyOther = false;
    for (const auto& material : item.renderer->sharedMaterials) {
      if (!material) continue;
      (drawnAfterOpaque(*material) ? anyBlend : anyOther) = true;
    }
    if (anyOther) opaque.push_back(&item);
    if (anyBlend) blended.push_back(&item);
  }
  // Opaque ones grouped by mesh, so GL state changes least; blended ones far to near. What casts
  // no shadow (a floor, a rug) comes first, so that shadows fall on it; then, floor by floor from
  // the lowest, the shadows lying on the floor and the models standing on it, so that a shadow
  // never darkens the model that casts it.
  const ContactShadows& shadows = gpu_->shadows;
  std::vector<std::pair<int, const Item*>> byLevel;
  byLevel.reserve(opaque.size());
  for (const Item* item : opaque)
    byLevel.emplace_back(shadowLevelOf(*item), item);
  // The level must come first, since the drawing loop below walks it in rising order. Mesh
  // addresses serve only to put equal meshes side by side.
  std::sort(byLevel.begin(), byLevel.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second->renderer->mesh.get() < b.second->renderer->mesh.get();
  });
  // Measured from the eye to the centre of each renderer's bounds, so a renderer is ordered as a
  // whole.
  std::sort(blended.begin(), blended.end(), [&](const Item* a, const Item* b) {
    return glm::distance(a->bounds.center(), eye) > glm::distance(b->bounds.center(), eye);
  });
  // The models this camera shows a shadow of.
  std::unordered_set<const GameObject*> shown;
  int casters = 0;
  for (const Item& item : items_) {
    if (((camera.cullingMask >> item.layer) & 1u) == 0 || !item.renderer->castShadows) continue;
    ++casters;
    // One visible part is enough for its owner's shadow to be drawn, since the parts share one
    // shadow.
    shown.insert(item.shadowOwner);
  }

  CameraUniforms& uniforms = gpu_->camera;
  uniforms.viewProjection = viewProjection;
  uniforms.eye = eye;
  uniforms.studio = studio;
  // The studio matrix goes from world to studio, so its transpose brings the light's direction
  // back into the world. The key light therefore turns with the camera's heading.
  uniforms.light = glm::transpose(studio) * gpu_->key.direction;
  // Cleared for each camera, or a camera without a copy of its own would show the opaque picture
  // of the one before it.
  uniforms.hasSceneColor = false;
  ++uniforms.version;
  glActiveTexture(GL_TEXTURE0 + kEnvironmentUnit);
  glBindTexture(GL_TEXTURE_CUBE_MAP, gpu_->environment.get());

  glEnable(GL_DEPTH_TEST);
  // Equal depths have to pass: drawItem lays down the depth of double-sided glass first and then
  // shades the same surface, which a strict test would reject.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDisable(GL_POLYGON_OFFSET_FILL);
  std::size_t next = 0;
  // Level -1 holds the items that cast no shadow. With items at levels -1, -1, 0 and 1, and two
  // shadow levels, the order is: two items, shadows 0, one item, shadows 1, one item. `next`
  // carries on from level to level, so an item is drawn once.
  for (int level = -1; level < shadows.levelCount(); ++level) {
    if (level >= 0) {
      const int drawn = gpu_->shadows.draw(level, shown, viewProjection);
      stats_.drawCalls += drawn;
      stats_.shadowDrawCalls += drawn;
    }
    for (; next < byLevel.size() && byLevel[next].first <= level; ++next)
      drawItem(*byLevel[next].second, viewProjection);
  }

  // Transmissive materials put their renderer into the blended list, so searching that list is
  // enough.
  const bool transmissive = std::any_of(blended.begin(), blended.end(), [](const Item* item) {
    return std::any_of(item->renderer->sharedMaterials.begin(),
                       item->renderer->sharedMaterials.end(), [](const auto& material) {
                         return material && material->getFloat("transmissionFactor", 0.0f) > 0.0f;
                       });
  });
  // Has to sit between the two passes: the opaque picture is complete and no glass is in it yet.
  // It costs a resolve and mipmaps, hence the test.
  if (transmissive) copyOpaquePass(destination, area);
  glEnable(GL_BLEND);
  // Premultiplied blending: the source colour already carries its alpha and is added as it is.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Blended surfaces are still hidden by opaque ones, but leave no depth behind that would cut
  // away a blended surface drawn later.
  glDepthMask(GL_FALSE);
  for (const Item* item : blended)
    drawItem(*item, viewProjection);
  // Put back because a depth clear does nothing while depth writes are off.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  stats_.renderersDrawn += casters;
}

// Items that cast no shadow get -1, which places them before the first shadows.
int WorldRenderer::shadowLevelOf(const Item& item) const {
  return item.renderer->castShadows ? gpu_->shadows.levelOf(item.shadowOwner) : -1;
}

// Gathers the casters of the whole scene, whatever layers the cameras see, because the shadows are
// made once per frame for every camera; drawCamera then chooses among them by owner.
void WorldRenderer::updateShadows() {
  std::vector<ShadowCaster> casters;
  for (const Item& item : items_) {
    const Renderer& renderer = *item.renderer;
    if (!renderer.castShadows) continue;
    // Only what the pass draws: a renderer without materials shows nothing.
    if (std::none_of(renderer.sharedMaterials.begin(), renderer.sharedMaterials.end(),
                     [](const auto& material) { return material != nullptr; }))
      continue;
    const auto* gpuMesh = readyResource<GpuMesh>(renderer.mesh->gpu, garbage_.get());
    if (!gpuMesh) continue;
    casters.push_back({item.shadowOwner, renderer.mesh.get(), gpuMesh, renderer.mesh->gpu.resource,
                       item.model, item.bounds});
  }
  const ContactShadowStats made = gpu_->shadows.update(casters);
  stats_.shadowsMade = made.rendered;
  stats_.drawCalls += made.drawCalls;
  stats_.shadowDrawCalls += made.drawCalls;
}

// Draws the sub-meshes of one renderer that belong to the pass under way. Sets the winding,
// culling and program as it needs them and does not put them back.
void WorldRenderer::drawItem(const Item& item, const glm::mat4&) {
  const Renderer& renderer = *item.renderer;
  const Mesh& mesh = *renderer.mesh;
  const auto* gpuMesh = readyResource<GpuMesh>(mesh.gpu, garbage_.get());
  if (!gpuMesh) return;
  glBindVertexArray(gpuMesh->vertexArray());
  // The inverse transpose keeps normals perpendicular to a surface that is scaled unevenly: a
  // scale of (2, 1, 1) gives (0.5, 1, 1) for normals.
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
  const int attributes = (gpuMesh->hasNormals() ? 1 : 0) | (gpuMesh->hasTangents() ? 2 : 0);
  // One length scale for a matrix that may scale unevenly, as the cube root of its volume change:
  // scales 1, 2 and 4 give 2.
  const float modelScale = std::cbrt(std::abs(glm::determinant(glm::mat3(item.model))));
  // The shader parts that depend on the mesh and not on the material; bindMaterial adds them to
  // the material's own.
  const PbrFeatures geometry = (renderer.instances ? pbr_feature::kInstanced : 0u) |
                               (gpuMesh->hasNormals() ? 0u : pbr_feature::kGeometricNormals) |
                               (gpuMesh->hasTangents() ? 0u : pbr_feature::kDerivedTangents);
  // Attributes the mesh lacks read as these constants.
  if (!gpuMesh->hasColors()) glVertexAttrib4f(5, 1.0f, 1.0f, 1.0f, 1.0f);
  if (!gpuMesh->hasTexCoords0()) glVertexAttrib4f(3, 0.0f, 0.0f, 0.0f, 1.0f);
  if (!gpuMesh->hasTexCoords1()) glVertexAttrib4f(4, 0.0f, 0.0f, 0.0f, 1.0f);
  if (!gpuMesh->hasNormals()) glVertexAttrib4f(1, 0.0f, 0.0f, 1.0f, 1.0f);
  if (!gpuMesh->hasTangents()) glVertexAttrib4f(2, 1.0f, 0.0f, 0.0f, 1.0f);
  // Without instances the instance matrix reads as the identity; with them, each instance's
  // matrix comes from the instance buffer (the arrays are turned off again afterwards, since the
  // vertex array is shared with the mesh's other renderers).
  const GpuInstances* instances =
      renderer.instances ? readyResource<GpuInstances>(renderer.instances->gpu, garbage_.get())
                         : nullptr;
  // Without this, a renderer whose instances are not there would be drawn once, as if it had none.
  if (renderer.instances && !instances) return;
  for (GLuint column = 0; column < 4; ++column) {
    const GLuint location = GpuInstances::kInstanceAttribute + column;
    if (!instances) {
      glVertexAttrib4f(location, column == 0 ? 1.0f : 0.0f, column == 1 ? 1.0f : 0.0f,
                       column == 2 ? 1.0f : 0.0f, column == 3 ? 1.0f : 0.0f);
      continue;
    }
    // Moves on once per instance instead of once per vertex. The setting stays in the vertex array
    // but has no effect while the array is off.
    glVertexAttribDivisor(location, 1);
  }
  // A mirroring matrix turns the winding over.
  const bool mirrored = glm::determinant(glm::mat3(item.model)) < 0.0f;
  glFrontFace(mirrored ? GL_CW : GL_CCW);
  // The pass is read from GL's state: drawCamera keeps blending off for the opaque items and on
  // for the others, so the two must not be reordered.
  const bool blendPass = glIsEnabled(GL_BLEND) == GL_TRUE;

  for (std::size_t i = 0; i < mesh.subMeshes.size(); ++i) {
    // Sub-mesh i is drawn with material i; those past the end of the list, or with an empty entry,
    // are left out.
    if (i >= renderer.sharedMaterials.size() || !renderer.sharedMaterials[i]) continue;
    const Material& material = *renderer.sharedMaterials[i];
    // In a renderer with both kinds, each sub-mesh waits for its own pass.
    if (drawnAfterOpaque(material) != blendPass) continue;
    const Mesh::SubMesh& sub = mesh.subMeshes[i];
    if (sub.indexCount == 0) continue;
    // Comes before the uniforms below, because it puts the program in use and they go to the
    // current program.
    const PbrProgram& pbr = bindMaterial(material, geometry);
    glUniformMatrix4fv(pbr.model, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(pbr.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform1i(pbr.attributes, attributes);
    glUniform1f(pbr.modelScale, modelScale);
    if (material.doubleSided) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
    }
    const GLenum primitive = primitiveOf(sub.topology);
    const auto draw = [&] {
      if (instances) {
        // The instances that keep the winding, then those that turn it over: one call each.
        const std::size_t ranges[3] = {0, instances->firstMirrored(), instances->count()};
        for (int half = 0; half < 2; ++half) {
          const std::size_t first = ranges[half];
          const std::size_t count = ranges[half + 1] - first;
          if (count == 0) continue;
          // Two mirrorings cancel out: a mirrored instance under a mirrored model matrix is back
          // to counter-clockwise.
          glFrontFace(mirrored != (half == 1) ? GL_CW : GL_CCW);
          bindInstanceMatrices(instances->buffer(), first);
          drawSubMesh(*gpuMesh, primitive, sub, count);
        }
      } else {
        drawSubMesh(*gpuMesh, primitive, sub, 0);
      }
    };
    // A double-sided glass would show its far side through its near one, each layer adding
    // haze: its depth goes first, so that only the surface nearest the viewer is shaded.
    const bool nearestOnly = blendPass && material.doubleSided;
    // Writes depth alone, then shades with depth writes off again, as the blended pass expects.
    // The second draw gets through because equal depths pass.
    if (nearestOnly) {
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDepthMask(GL_TRUE);
      draw();
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glDepthMask(GL_FALSE);
    }
    draw();
  }
  if (instances) {
    for (GLuint column = 0; column < 4; ++column)
      glDisableVertexAttribArray(GpuInstances::kInstanceAttribute + column);
  }
}

// Points the instance matrix at the entry `first` of the buffer. ES 3.0 has no draw call with a
// first instance, so the offset is moved instead. A matrix takes four attribute locations, one per
// column: entry 3, column 1 starts at byte 3 * 64 + 16 = 208. The mesh's vertex array must be
// bound, since it records the pointers.
void WorldRenderer::bindInstanceMatrices(GLuint buffer, std::size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  for (GLuint column = 0; column < 4; ++column) {
    const GLuint location = GpuInstances::kInstanceAttribute + column;
    glEnableVertexAttribArray(location);
    const std::size_t offset = first * sizeof(glm::mat4) + column * sizeof(glm::vec4);
    glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                          reinterpret_cast<const void*>(offset));
  }
}

// One draw call of a sub-mesh; `instances` copies of it when not 0.
void WorldRenderer::drawSubMesh(const GpuMesh& gpuMesh, GLenum primitive, const Mesh::SubMesh& sub,
                                std::size_t instances) {
  const WallClock::time_point call = WallClock::now();
  const auto count = static_cast<GLsizei>(sub.indexCount);
  // GL wants the start of the indices in bytes, four for each: index 6 is byte 24. Meshes without
  // indices use the same field as their first vertex. Widening before the product keeps large
  // offsets from overflowing.
  const auto* first = reinterpret_cast<const void*>(std::size_t{sub.firstIndex} * 4);
  if (instances == 0) {
    if (gpuMesh.indexed()) {
      glDrawElements(primitive, count, GL_UNSIGNED_INT, first);
    } else {
      glDrawArrays(primitive, static_cast<GLint>(sub.firstIndex), count);
    }
  } else if (gpuMesh.indexed()) {
    glDrawElementsInstanced(primitive, count, GL_UNSIGNED_INT, first,
                            static_cast<GLsizei>(instances));
  } else {
    glDrawArraysInstanced(primitive, static_cast<GLint>(sub.firstIndex), count,
                          static_cast<GLsizei>(instances));
  }
  stats_.insideDrawCallsMilliseconds +=
      std::chrono::duration<double, std::milli>(WallClock::now() - call).count();
  ++stats_.drawCalls;
  // Three indices to a triangle, times the copies: 36 indices and 10 instances count 120. A plain
  // draw passes 0 and counts as one copy.
  if (primitive == GL_TRIANGLES)
    stats_.triangles += sub.indexCount / 3 * std::max<std::size_t>(instances, 1);
}

// Puts the program for these features in use and brings its camera values up to date. With
// variants turned off, one program with every feature serves all materials.
const PbrProgram& WorldRenderer::useProgram(PbrFeatures features) {
  if (!settings_.shaderVariants) features = pbr_feature::kEverything;
  PbrProgram& pbr = gpu_->programs.get(features);
  glUseProgram(pbr.program.get());
  const CameraUniforms& camera = gpu_->camera;
  // Uniforms stay in a program, so one that has seen this version needs nothing more. A program
  // first used late in the camera, or used before the scene copy was made, has an older number and
  // is set here.
  if (pbr.cameraUniforms == camera.version) return pbr;
  pbr.cameraUniforms = camera.version;
  glUniformMatrix4fv(pbr.viewProjection, 1, GL_FALSE, glm::value_ptr(camera.viewProjection));
  glUniform3fv(pbr.cameraPosition, 1, glm::value_ptr(camera.eye));
  glUniformMatrix3fv(pbr.studioRotation, 1, GL_FALSE, glm::value_ptr(camera.studio));
  glUniform3fv(pbr.irradianceSh, 9, glm::value_ptr(gpu_->irradianceSh[0]));
  glUniform1f(pbr.environmentMaxLod, gpu_->environmentMaxLod);
  glUniform3fv(pbr.lightDirection, 1, glm::value_ptr(camera.light));
  glUniform3fv(pbr.lightColor, 1, glm::value_ptr(gpu_->key.color));
  glUniform1i(pbr.hasSceneColor, camera.hasSceneColor ? 1 : 0);
  glUniform4fv(pbr.sceneViewport, 1, glm::value_ptr(camera.sceneViewport));
  glUniform2fv(pbr.sceneSize, 1, glm::value_ptr(camera.sceneSize));
  glUniform1f(pbr.sceneMaxLod, camera.sceneMaxLod);
  return pbr;
}

// Binds the material's textures, picks the program that fits them and sets the material's
// uniforms. The textures come first because the ones really there decide the features. The program
// is left in use for the caller's own uniforms.
const PbrProgram& WorldRenderer::bindMaterial(const Material& material, PbrFeatures geometry) {
  int mask = 0;
  glm::mat3 transforms[kMaterialSlots];
  GLint sets[kMaterialSlots];
  for (int slot = 0; slot < kMaterialSlots; ++slot) {
    transforms[slot] = glm::mat3(1.0f);
    sets[slot] = 0;
    const std::shared_ptr<const MaterialTexture>& texture =
        material.getTexture(kSlotProperties[slot]);
    // A picture that cannot be shown counts as absent: its bit stays clear and the material falls
    // back to its factors.
    const auto* gpu = texture ? readyResource<GpuTexture>(texture->gpu, garbage_.get()) : nullptr;
    // Empty slots are bound to 0, so the previous material's picture does not stay on the unit.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
    glBindTexture(GL_TEXTURE_2D, gpu ? gpu->texture() : 0);
    if (!gpu) continue;
    mask |= 1 << slot;
    // For compressed pictures a further matrix is put on the left below, so it acts last and takes
    // v to 1 - v: 0.25 becomes 0.75.
    transforms[slot] = uvTransform(*texture);
    // The shader turns v over for pictures kept bottom row first; blocks keep the file's rows,
    // top first, so their v is turned over beforehand and the two cancel.
    if (gpu->compressed())
      transforms[slot] = glm::mat3(1, 0, 0, 0, -1, 0, 0, 1, 1) * transforms[slot];
    // The shader is given two sets to choose from; a number other than 1 reads the first.
    sets[slot] = texture->texCoord == 1 ? 1 : 0;
  }
  const PbrProgram& pbr = useProgram(featuresOf(material, mask) | geometry);
  glUniform1i(pbr.textureMask, mask);
  glUniformMatrix3fv(pbr.uvTransform, kMaterialSlots, GL_FALSE, glm::value_ptr(transforms[0]));
  glUniform1iv(pbr.uvSet, kMaterialSlots, sets);
  const glm::vec4 base = material.getColor("baseColorFactor", glm::vec4(1.0f));
  const glm::vec4 emissive = material.getColor("emissiveFactor", glm::vec4(0.0f));
  glUniform4fv(pbr.baseColorFactor, 1, glm::value_ptr(base));
  glUniform3fv(pbr.emissiveFactor, 1, glm::value_ptr(emissive));
  glUniform1f(pbr.metallicFactor, material.getFloat("metallicFactor", 1.0f));
  glUniform1f(pbr.roughnessFactor, material.getFloat("roughnessFactor", 1.0f));
  glUniform1f(pbr.normalScale, material.getFloat("normalScale", 1.0f));
  glUniform1f(pbr.occlusionStrength, material.getFloat("occlusionStrength", 1.0f));
  glUniform1f(pbr.alphaCutoff, material.getFloat("alphaCutoff", 0.5f));
  glUniform1i(pbr.alphaMode, static_cast<int>(material.alphaMode));
  glUniform1i(pbr.unlit, material.unlit ? 1 : 0);
  // The defaults here must equal those writeKey uses. If they differed, leaving a property out and
  // setting it to the key's default would look the same to the key yet draw differently.
  glUniform1f(pbr.ior, material.getFloat("ior", 1.5f));
  glUniform1f(pbr.transmissionFactor, material.getFloat("transmissionFactor", 0.0f));
  glUniform1f(pbr.thicknessFactor, material.getFloat("thicknessFactor", 0.0f));
  const float attenuation = material.getFloat("attenuationDistance", 0.0f);
  // Infinity is sent as 0, the value that stands for no attenuation, in step with the test in
  // featuresOf.
  glUniform1f(pbr.attenuationDistance, std::isfinite(attenuation) ? attenuation : 0.0f);
  const glm::vec4 attenuationColor = material.getColor("attenuationColor", glm::vec4(1.0f));
  glUniform3fv(pbr.attenuationColor, 1, glm::value_ptr(attenuationColor));
  glUniform1f(pbr.clearcoatFactor, material.getFloat("clearcoatFactor", 0.0f));
  glUniform1f(pbr.clearcoatRoughnessFactor, material.getFloat("clearcoatRoughnessFactor", 0.0f));
  glUniform1f(pbr.clearcoatNormalScale, material.getFloat("clearcoatNormalScale", 1.0f));
  const glm::vec4 sheen = material.getColor("sheenColorFactor", glm::vec4(0.0f));
  glUniform3fv(pbr.sheenColorFactor, 1, glm::value_ptr(sheen));
  glUniform1f(pbr.sheenRoughnessFactor, material.getFloat("sheenRoughnessFactor", 0.0f));
  glUniform1f(pbr.specularFactor, material.getFloat("specularFactor", 1.0f));
  const glm::vec4 specular = material.getColor("specularColorFactor", glm::vec4(1.0f));
  glUniform3fv(pbr.specularColorFactor, 1, glm::value_ptr(specular));
  return pbr;
}

// Copies what the camera has drawn so far into a mipmapped texture for transmissive surfaces to
// read, since a target cannot be sampled while it is drawn into. Leaves the multisampled
// framebuffer bound for the blended pass.
void WorldRenderer::copyOpaquePass(const Destination& destination, const Rect& area) {
  Gpu& gpu = *gpu_;
  const int width = destination.width;
  const int height = destination.height;
  if (!gpu.sceneColor || gpu.sceneWidth != width || gpu.sceneHeight != height) {
    gpu.sceneColor = makeGlTexture();
    gpu.sceneFramebuffer = makeGlFramebuffer();
    gpu.sceneWidth = width;
    gpu.sceneHeight = height;
    // Enough levels to go down to a single texel: for 1920 by 1080, log2 of 1920 is just under 11,
    // rounded down to 10, plus one gives 11.
    gpu.sceneLevels = 1 + static_cast<int>(std::floor(std::log2(std::max(width, height))));
    glBindTexture(GL_TEXTURE_2D, gpu.sceneColor.get());
    glTexStorage2D(GL_TEXTURE_2D, gpu.sceneLevels, GL_RGBA8, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.sceneFramebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           gpu.sceneColor.get(), 0);
  }
  // The blit resolves the samples; the mipmaps are the blur that rough glass shows.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, destination.buffers->framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gpu.sceneFramebuffer.get());
  // A resolving blit needs equal source and destination rectangles, so the whole target is copied
  // even for a camera with a smaller area; sceneViewport tells the shader which part is the
  // camera's.
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, destination.buffers->framebuffer);
  glActiveTexture(GL_TEXTURE0 + kSceneColorUnit);
  glBindTexture(GL_TEXTURE_2D, gpu.sceneColor.get());
  // Needed after each copy, since the blit fills level 0 and leaves the smaller levels with the
  // previous picture.
  glGenerateMipmap(GL_TEXTURE_2D);
  CameraUniforms& uniforms = gpu.camera;
  uniforms.hasSceneColor = true;
  uniforms.sceneViewport = glm::vec4(area.min.x, area.min.y, area.width(), area.height());
  uniforms.sceneSize = glm::vec2(static_cast<float>(width), static_cast<float>(height));
  uniforms.sceneMaxLod = static_cast<float>(gpu.sceneLevels - 1);
  // Programs already used in the opaque pass hold the old values; the new number makes useProgram
  // send these.
  ++uniforms.version;
}

// Brings a destination's finished picture to where it is shown. With `again` set, nothing new was
// drawn and the last picture is shown once more, so the buffers must still hold it.
void WorldRenderer::finish(const Destination& destination, bool again) {
  if (!destination.composite && MsaaBuffers::canResolveInto(destination.framebuffer)) {
    destination.buffers->resolveInto(destination.framebuffer);
    return;
  }
  // Resolved into a picture of our own format first, which is then drawn over the destination
  // (blended when the camera keeps what is there) in whatever format the destination has.
  Gpu& gpu = *gpu_;
  if (!gpu.overlay || gpu.overlayWidth != destination.width ||
      gpu.overlayHeight != destination.height) {
    gpu.overlay = makeGlTexture();
    gpu.overlayFramebuffer = makeGlFramebuffer();
    gpu.overlayWidth = destination.width;
    gpu.overlayHeight = destination.height;
    glBindTexture(GL_TEXTURE_2D, gpu.overlay.get());
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, destination.width, destination.height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.overlayFramebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.overlay.get(),
                           0);
  }
  // On a repeat the overlay still holds the resolved picture, and drawing it is enough.
  if (!again) destination.buffers->resolveInto(gpu.overlayFramebuffer.get());
  glBindFramebuffer(GL_FRAMEBUFFER, destination.framebuffer);
  glViewport(0, 0, destination.width, destination.height);
  glUseProgram(gpu.composite.program.get());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, gpu.overlay.get());
  glBindVertexArray(gpu.emptyArray.get());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // With blending, empty pixels (alpha 0) leave the frame below as it is; without it, the picture
  // replaces the destination outright.
  if (destination.composite) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  glDisable(GL_BLEND);
}

// Writes down what the frame depends on, in a fixed order. A value that affects the picture but is
// not added here would leave a stale frame on screen, so a new material property or camera setting
// has to be added here as well. Optional parts are preceded by a marker, so that two different
// scenes do not yield the same row of numbers.
void WorldRenderer::writeKey(const std::vector<const Camera*>& cameras, const FrameTarget& target,
                             WorldFrameKey& key) const {
  key.add(static_cast<std::uint64_t>(target.width));
  key.add(static_cast<std::uint64_t>(target.height));
  for (const Camera* camera : cameras) {
    const RenderTexture* texture = camera->targetTexture.get();
    const int width = texture ? texture->width() : target.width;
    const int height = texture ? texture->height() : target.height;
    // A render texture has no GPU copy before its first drawing, so the key written then holds 0
    // and the next one an address. The two differ, and the frame is drawn once more before it can
    // be reused.
    key.add(texture ? texture->gpu.resource : nullptr);
    // Width in the upper half, height in the lower. The cast to 32 bits keeps the height's sign
    // from spreading into the width.
    key.add(static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
    const Rect area = camera->viewportFor(width, height);
    key.add(area.min);
    key.add(area.max);
    const int areaWidth = std::max(1, static_cast<int>(area.width()));
    const int areaHeight = std::max(1, static_cast<int>(area.height()));
    key.add(camera->gameObject().transform().localToWorld());
    key.add(camera->viewMatrix());
    key.add(camera->projectionMatrix(areaWidth, areaHeight));
    key.add(static_cast<std::uint64_t>(camera->clear));
    key.add(glm::vec4(camera->clearColor.r, camera->clearColor.g, camera->clearColor.b,
                      camera->clearColor.a));
    key.add(static_cast<std::uint64_t>(camera->cullingMask));
  }
  // Which items share a contact shadow, by the first item of each owner, and the floor it lies on
  // where the owner gives one.
  std::unordered_map<const GameObject*, std::uint64_t> shadowGroups;
  for (const Item& item : items_) {
    const Renderer& renderer = *item.renderer;
    // The size is taken before the insertion, so owners are numbered in order of appearance: items
    // of owners A, A, B write 0, 0, 1. The numbers show who shares a shadow without writing an
    // address that could be used again.
    const auto [group, first] = shadowGroups.try_emplace(item.shadowOwner, shadowGroups.size());
    key.add(group->second);
    if (first) {
      const auto* floor = item.shadowOwner->getComponent<ContactShadowFloor>();
      key.add(floor && floor->enabled() ? std::uint64_t{1} : std::uint64_t{0});
      if (floor && floor->enabled()) key.add(floor->y);
    }
    // The lowest bit is the shadow flag and the layer stands above it: layer 3 with a shadow gives
    // 7.
    key.add(static_cast<std::uint64_t>(item.layer) << 1 | (renderer.castShadows ? 1u : 0u));
    key.add(item.model);
    key.add(renderer.mesh->gpu.resource);
    key.add(renderer.instances ? renderer.instances->gpu.resource : nullptr);
    for (const Mesh::SubMesh& sub : renderer.mesh->subMeshes) {
      // drawItem reads these ranges from the mesh and not from its GPU copy, so the copy's address
      // alone would not show a change in them.
      key.add(static_cast<std::uint64_t>(sub.firstIndex) << 32 | sub.indexCount);
      key.add(static_cast<std::uint64_t>(sub.topology));
    }
    // The length comes before the list, so that the end of one renderer's materials cannot be
    // taken for the start of the next item.
    key.add(static_cast<std::uint64_t>(renderer.sharedMaterials.size()));
    for (const std::shared_ptr<Material>& material : renderer.sharedMaterials) {
      if (!material) {
        key.add(std::uint64_t{0});
        continue;
      }
      // Bit 8 is set for every material that is there, which tells a plain one from the 0 of an
      // empty entry. A double-sided unlit material adds 2 and 1 to it.
      key.add(static_cast<std::uint64_t>(material->alphaMode) << 2 |
              (material->doubleSided ? 2u : 0u) | (material->unlit ? 1u : 0u) | 1u << 8);
      key.add(material->getColor("baseColorFactor", glm::vec4(1.0f)));
      key.add(material->getColor("emissiveFactor", glm::vec4(0.0f)));
      key.add(material->getFloat("metallicFactor", 1.0f));
      key.add(material->getFloat("roughnessFactor", 1.0f));
      key.add(material->getFloat("normalScale", 1.0f));
      key.add(material->getFloat("occlusionStrength", 1.0f));
      key.add(material->getFloat("alphaCutoff", 0.5f));
      for (const auto& [property, fallback] : kExtensionFloats)
        key.add(material->getFloat(property, fallback));
      for (const auto& [property, fallback] : kExtensionColors)
        key.add(material->getColor(property, glm::vec4(fallback)));
      for (const char* property : kSlotProperties) {
        const std::shared_ptr<const MaterialTexture>& texture = material->getTexture(property);
        if (!texture) {
          key.add(std::uint64_t{0});
          continue;
        }
        const bool ready = readyResource<GpuTexture>(texture->gpu, garbage_.get()) != nullptr;
        // 0 is no texture, 1 one that is shown, 2 one that is there but left out of the drawing. A
        // picture that becomes ready changes the key and has the frame drawn again.
        key.add(ready ? std::uint64_t{1} : std::uint64_t{2});
        key.add(texture->gpu.resource);
        // The placement is read from the material at draw time, so moving a texture has to change
        // the key even though its GPU copy stays the same.
        key.add(texture->offset);
        key.add(texture->rotation);
        key.add(texture->scale);
        key.add(static_cast<std::uint64_t>(texture->texCoord));
      }
    }
  }
}

}  // namespace habitaro
