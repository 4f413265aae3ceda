#include "platform/render/pbr/contact_shadows.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/game_object.h"
#include "platform/render/pbr/gpu_mesh.h"
#include "platform/render/pbr/world_frame_key.h"
#include "platform/world/mesh.h"
#include "platform/world/mesh_renderer.h"

namespace habitaro {

namespace {

// Texels along each side of a shadow's picture.
constexpr int kPictureSide = 128;
// The shares below were chosen with bench/fidelity (the shadow's area and centre beside the
// reference renderer's, over the sample models and the demo furniture).
// How high over the floor a part still leaves a mark, as a share of the model's height over its
// floor, but never less than this share of its width (a rug's shadow is its own outline).
constexpr float kSlabOfHeight = 0.5f;
constexpr float kSlabOfWidth = 0.02f;
// How far the shadow spreads past what makes it (the Gaussian's width): a share of the model's
// width at the floor, growing by this share of the height of the part over the floor, as under a
// broad light. Each of the four bands of height is blurred by the width at its middle.
constexpr float kBlurOfWidth = 0.04f;
constexpr float kBlurOfHeight = 0.15f;
// The Gaussian's widths the blur's taps span on each side.
constexpr float kBlurTaps = 2.5f;
constexpr int kBands = 4;
// How dark the floor gets right under what stands on it.
constexpr float kStrength = 0.7f;
// The shadow lies this share of the model's width above its floor: over a rug a few millimetres
// thick under the model, below anything that stands on the floor.
constexpr float kLiftOfWidth = 0.004f;
// Floors nearer each other than this (world units) are one level.
constexpr float kSameLevel = 0.005f;
// Poses relative to the floor are compared to this share of the model's size, so that moving a
// model over its floor (whose rounding changes the last bits) keeps its picture.
constexpr float kPoseGrain = 1e-5f;

struct FloorVertex {
  glm::vec3 position;
  glm::vec2 picture;
};

GlTexture makeShadowPicture(GLenum format = GL_R8) {
  GlTexture texture = makeGlTexture();
  glBindTexture(GL_TEXTURE_2D, texture.get());
  glTexStorage2D(GL_TEXTURE_2D, 1, format, kPictureSide, kPictureSide);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

void addQuantized(WorldFrameKey& key, float value, float grain) {
  key.add(static_cast<std::uint64_t>(std::llround(value / grain)));
}

// A frame on the floor at height `floorY` under the origin of `world`, turned about the vertical
// as `world` is (by its forward axis on the floor, else its right one).
glm::mat4 headingFrame(const glm::mat4& world, float floorY) {
  glm::vec2 forward(world[2].x, world[2].z);
  if (glm::dot(forward, forward) < 1e-12f) forward = glm::vec2(-world[0].z, world[0].x);
  const float angle = glm::dot(forward, forward) < 1e-12f ? 0.0f : std::atan2(forward.x, forward.y);
  const glm::mat4 at = glm::translate(glm::mat4(1.0f), glm::vec3(world[3].x, floorY, world[3].z));
  return glm::rotate(at, angle, glm::vec3(0.0f, 1.0f, 0.0f));
}

GLenum trianglesOf(MeshTopology topology) {
  return topology == MeshTopology::Triangles ? GL_TRIANGLES : GL_NONE;
}

}  // namespace

struct ContactShadows::Shadow {
  const GameObject* owner = nullptr;
  // The meshes and their poses relative to the floor. The meshes' GPU copies are named by
  // address and watched, not held: a copy that went (and whose address another may now have)
  // never matches.
  WorldFrameKey key;
  std::vector<std::weak_ptr<GpuResource>> meshes;

  bool sameAs(const Shadow& other) const {
    return key == other.key && std::none_of(meshes.begin(), meshes.end(),
                                            [](const auto& mesh) { return mesh.expired(); });
  }
  GlTexture picture;
  // Where the picture lies: its middle at the origin of `frame` (under the model, at its lowest
  // point), `side` across along the frame's x and z; `fromModel` takes the model's own frame to
  // it. It is drawn on the floor at `floor`, `fade` times as dark (a model lifted off its floor).
  glm::mat4 frame{1.0f};
  glm::mat4 fromModel{1.0f};
  float floor = 0.0f;
  float fade = 1.0f;
  float side = 0.0f;
  float lift = 0.0f;
  // How it is made, from the model's size.
  float slab = 0.0f;
  glm::vec4 blur{0.0f};  // of each band
  int level = 0;

  float floorY() const { return floor; }
};

struct ContactShadows::Gpu {
  ShadowSlabProgram slab;
  ShadowBlurProgram blur;
  ShadowFloorProgram floor;
  GlTexture scratch[2] = {makeShadowPicture(GL_RGBA8), makeShadowPicture(GL_RGBA8)};
  GlFramebuffer framebuffer = makeGlFramebuffer();
  GlVertexArray emptyArray = makeGlVertexArray();
  GlVertexArray floorArray = makeGlVertexArray();
  GlBuffer floorVertices = makeGlBuffer();
  std::vector<FloorVertex> batch;
};

ContactShadows::ContactShadows() : gpu_(std::make_unique<Gpu>()) {
  glBindVertexArray(gpu_->floorArray.get());
  glBindBuffer(GL_ARRAY_BUFFER, gpu_->floorVertices.get());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FloorVertex),
                        reinterpret_cast<const void*>(offsetof(FloorVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FloorVertex),
                        reinterpret_cast<const void*>(offsetof(FloorVertex, picture)));
  glBindVertexArray(0);
}

ContactShadows::~ContactShadows() = default;

ContactShadowStats ContactShadows::update(const std::vector<ShadowCaster>& casters) {
  ContactShadowStats stats;
  // Step 1: the casters of each owner, owners in the order first met.
  std::vector<std::pair<const GameObject*, std::vector<const ShadowCaster*>>> models;
  std::unordered_map<const GameObject*, std::size_t> modelIndex;
  for (const ShadowCaster& caster : casters) {
    const auto [at, added] = modelIndex.try_emplace(caster.owner, models.size());
    if (added) models.push_back({caster.owner, {}});
    models[at->second].second.push_back(&caster);
  }

  // Step 2: each model's floor, picture area and key; a kept picture where the key is the same.
  std::unordered_map<const GameObject*, std::unique_ptr<Shadow>> previous;
  for (std::unique_ptr<Shadow>& shadow : shadows_)
    previous.emplace(shadow->owner, std::move(shadow));
  shadows_.clear();
  for (const auto& [owner, ownCasters] : models) {
    Bounds bounds;
    for (const ShadowCaster* caster : ownCasters)
      bounds.encapsulate(caster->bounds);
    if (bounds.empty || !std::isfinite(bounds.min.y)) continue;
    const auto* floor = owner->getComponent<ContactShadowFloor>();
    const float floorY = floor && floor->enabled() ? floor->y : bounds.min.y;

    // The model's own frame: under its object at its lowest point, turned with its heading, so
    // that a model turning about the vertical, moving over its floor or lifted off it keeps its
    // picture (a lifted one's only fades).
    const glm::mat4 heading = headingFrame(owner->transform().localToWorld(), bounds.min.y);
    const glm::mat4 fromWorld = glm::inverse(heading);
    std::vector<glm::mat4> relative;
    Bounds local;
    for (const ShadowCaster* caster : ownCasters) {
      relative.push_back(fromWorld * caster->model);
      local.encapsulate(transformBounds(caster->mesh->bounds, relative.back()));
    }
    const glm::vec3 size = local.size();
    const float width = std::max(size.x, size.z);
    if (local.empty || !(width > 0.0f) || !std::isfinite(width)) continue;
    const float height = std::max(local.max.y, 0.0f);

    auto shadow = std::make_unique<Shadow>();
    shadow->owner = owner;
    shadow->slab = std::max(kSlabOfHeight * height, kSlabOfWidth * width);
    for (int band = 0; band < kBands; ++band) {
      const float share = (static_cast<float>(band) + 0.5f) / kBands;
      const float middle = share * share * shadow->slab;
      shadow->blur[band] = kBlurOfWidth * width + kBlurOfHeight * middle;
    }
    shadow->side = width + 2.0f * kBlurTaps * shadow->blur[kBands - 1];
    shadow->lift = kLiftOfWidth * width;
    shadow->fromModel =
        glm::translate(glm::mat4(1.0f), -glm::vec3(local.center().x, 0.0f, local.center().z));
    shadow->frame = heading * glm::inverse(shadow->fromModel);
    shadow->floor = floorY;
    shadow->fade = std::clamp(1.0f - (bounds.min.y - floorY) / shadow->slab, 0.0f, 1.0f);

    const float grain = kPoseGrain * std::max(width, size.y);
    for (std::size_t i = 0; i < ownCasters.size(); ++i) {
      const ShadowCaster& caster = *ownCasters[i];
      shadow->key.add(
          static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(caster.gpuResource.get())));
      shadow->meshes.push_back(caster.gpuResource);
      for (const Mesh::SubMesh& sub : caster.mesh->subMeshes) {
        shadow->key.add(static_cast<std::uint64_t>(sub.firstIndex) << 32 | sub.indexCount);
        shadow->key.add(static_cast<std::uint64_t>(sub.topology));
      }
      float turnScale = 0.0f;
      for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row)
          turnScale = std::max(turnScale, std::abs(relative[i][column][row]));
      }
      for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row) {
          addQuantized(shadow->key, relative[i][column][row],
                       column == 3 ? grain : kPoseGrain * std::max(turnScale, 1e-20f));
        }
      }
    }

    const auto old = previous.find(owner);
    if (old != previous.end() && old->second->sameAs(*shadow)) {
      // Moved over its floor, turned or lifted: the same picture.
      old->second->frame = shadow->frame;
      old->second->floor = shadow->floor;
      old->second->fade = shadow->fade;
      shadows_.push_back(std::move(old->second));
      continue;
    }
    if (old != previous.end()) shadow->picture = std::move(old->second->picture);
    if (!shadow->picture) shadow->picture = makeShadowPicture();
    render(*shadow, ownCasters, relative);
    ++stats.rendered;
    stats.drawCalls += static_cast<int>(ownCasters.size()) + 2;
    shadows_.push_back(std::move(shadow));
  }

  // Step 3: levels, from the lowest floor.
  std::stable_sort(shadows_.begin(), shadows_.end(),
                   [](const auto& a, const auto& b) { return a->floorY() < b->floorY(); });
  levelOf_.clear();
  levels_ = 0;
  float levelFloor = 0.0f;
  for (std::unique_ptr<Shadow>& shadow : shadows_) {
    if (levels_ == 0 || shadow->floorY() > levelFloor + kSameLevel) {
      ++levels_;
      levelFloor = shadow->floorY();
    }
    shadow->level = levels_ - 1;
    levelOf_[shadow->owner] = shadow->level;
  }
  stats.shadows = static_cast<int>(shadows_.size());
  return stats;
}

int ContactShadows::levelOf(const GameObject* owner) const {
  const auto found = levelOf_.find(owner);
  return found == levelOf_.end() ? -1 : found->second;
}

void ContactShadows::render(Shadow& shadow, const std::vector<const ShadowCaster*>& casters,
                            const std::vector<glm::mat4>& relative) {
  Gpu& gpu = *gpu_;
  glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer.get());
  glViewport(0, 0, kPictureSide, kPictureSide);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const auto target = [&](GLuint texture) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  };

  // Pass 1: the meshes from below, the part nearest the floor kept at every texel.
  target(gpu.scratch[0].get());
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendEquation(GL_MAX);
  glBlendFunc(GL_ONE, GL_ONE);
  glUseProgram(gpu.slab.program.get());
  const float half = shadow.side * 0.5f;
  const glm::mat4 toPicture =
      glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / half, 1.0f / shadow.slab, 1.0f / half)) *
      shadow.fromModel;
  for (std::size_t i = 0; i < casters.size(); ++i) {
    const ShadowCaster* caster = casters[i];
    const glm::mat4 model = toPicture * relative[i];
    glUniformMatrix4fv(gpu.slab.model, 1, GL_FALSE, glm::value_ptr(model));
    glBindVertexArray(caster->gpuMesh->vertexArray());
    for (const Mesh::SubMesh& sub : caster->mesh->subMeshes) {
      const GLenum primitive = trianglesOf(sub.topology);
      if (primitive == GL_NONE || sub.indexCount == 0) continue;
      if (caster->gpuMesh->indexed()) {
        glDrawElements(primitive, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t{sub.firstIndex} * 4));
      } else {
        glDrawArrays(primitive, static_cast<GLint>(sub.firstIndex),
                     static_cast<GLsizei>(sub.indexCount));
      }
    }
  }
  glBlendEquation(GL_FUNC_ADD);
  glDisable(GL_BLEND);

  // Passes 2 and 3: blurred across, then along, into the shadow's picture.
  const float texel = shadow.side / static_cast<float>(kPictureSide);
  const glm::vec4 sigma = glm::max(shadow.blur / texel, glm::vec4(0.3f));
  const int radius = std::clamp(static_cast<int>(std::ceil(kBlurTaps * sigma[kBands - 1])), 1,
                                ShadowBlurProgram::kMaxRadius);
  // Gaussian weights of each band, summing to 1 over the taps.
  std::array<glm::vec4, ShadowBlurProgram::kMaxRadius + 1> weights{};
  glm::vec4 total(0.0f);
  for (int i = 0; i <= radius; ++i) {
    const float x = static_cast<float>(i);
    weights[i] = glm::exp(-x * x / (2.0f * sigma * sigma));
    total += i == 0 ? weights[i] : 2.0f * weights[i];
  }
  for (int i = 0; i <= radius; ++i)
    weights[i] /= total;
  glUseProgram(gpu.blur.program.get());
  glUniform1i(gpu.blur.radius, radius);
  glUniform4fv(gpu.blur.weights, radius + 1, glm::value_ptr(weights[0]));
  glBindVertexArray(gpu.emptyArray.get());
  glActiveTexture(GL_TEXTURE0);
  const struct {
    GLuint from, to;
    GLint stepX, stepY;
  } blurs[2] = {{gpu.scratch[0].get(), gpu.scratch[1].get(), 1, 0},
                {gpu.scratch[1].get(), shadow.picture.get(), 0, 1}};
  for (const auto& blur : blurs) {
    target(blur.to);
    glUniform1i(gpu.blur.combine, blur.to == shadow.picture.get() ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, blur.from);
    glUniform2i(gpu.blur.step, blur.stepX, blur.stepY);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

int ContactShadows::draw(int level, const std::unordered_set<const GameObject*>& shown,
                         const glm::mat4& viewProjection) {
  Gpu& gpu = *gpu_;
  std::vector<const Shadow*> drawn;
  gpu.batch.clear();
  for (const std::unique_ptr<Shadow>& shadow : shadows_) {
    if (shadow->level != level || shadow->fade <= 0.0f) continue;
    if (!shown.contains(shadow->owner)) continue;
    const float half = shadow->side * 0.5f;
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const glm::vec2 corner : corners) {
      const glm::vec2 across = (corner * 2.0f - 1.0f) * half;
      glm::vec4 at = shadow->frame * glm::vec4(across.x, 0.0f, across.y, 1.0f);
      at.y = shadow->floor + shadow->lift;
      gpu.batch.push_back({glm::vec3(at), corner});
    }
    drawn.push_back(shadow.get());
  }
  if (drawn.empty()) return 0;

  glBindVertexArray(gpu.floorArray.get());
  glBindBuffer(GL_ARRAY_BUFFER, gpu.floorVertices.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.batch.size() * sizeof(FloorVertex)),
               gpu.batch.data(), GL_STREAM_DRAW);
  glUseProgram(gpu.floor.program.get());
  glUniformMatrix4fv(gpu.floor.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));

  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Darkens the colour, keeps the coverage.
  glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -1.0f);
  glActiveTexture(GL_TEXTURE0);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    glBindTexture(GL_TEXTURE_2D, drawn[i]->picture.get());
    glUniform1f(gpu.floor.strength, kStrength * drawn[i]->fade);
    glDrawArrays(GL_TRIANGLE_FAN, static_cast<GLint>(i * 4), 4);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  return static_cast<int>(drawn.size());
}

}  // namespace habitaro
