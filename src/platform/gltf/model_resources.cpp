/*
 * Turns decoded glTF data into the mesh and material objects that renderers hold, emptying the
 * model as it goes. The geometry path bakes the default morph weights into each primitive, appends
 * its vertices and rebased indices to one shared mesh, then frees the primitive's arrays. The
 * material path copies factors by name and resolves each texture slot through texture, image and
 * sampler, sharing equal uses and charging further ones to a byte allowance. Material assignment
 * comes last, because the per-mesh lists point into the finished materials and the variant lists
 * start as copies of those lists. Both paths can run separately, since the geometry path leaves
 * each primitive's entry and material index in place for the other.
 */
#include "platform/gltf/model_resources.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <utility>

#include "platform/gltf/gltf_fault.h"
#include "platform/gltf/picture_decoding.h"

namespace habitaro::gltf {

namespace {

// Swapping with an empty temporary hands the storage to that temporary, which frees it at the end
// of the statement. A plain clear() would empty the vector but keep its capacity, and so the
// memory.
template <class T>
void freeVector(std::vector<T>& values) {
  std::vector<T>().swap(values);
}

// Appends `source` when it has one value per vertex, else `count` copies of `fill`.
template <class T>
void appendOr(std::vector<T>& target, const std::vector<T>& source, std::size_t count, T fill) {
  // A source of any other length is dropped whole rather than used in part. Both branches add
  // exactly `count` values, which keeps the attribute list in step with the positions.
  if (source.size() == count) {
    target.insert(target.end(), source.begin(), source.end());
  } else {
    target.insert(target.end(), count, fill);
  }
}

// Triangles leaves through the break, so the return after the switch also covers a value outside
// the enumerators.
MeshTopology topologyOf(PrimitiveMode mode) {
  switch (mode) {
    case PrimitiveMode::Points:
      return MeshTopology::Points;
    case PrimitiveMode::Lines:
      return MeshTopology::Lines;
    case PrimitiveMode::Triangles:
      break;
  }
  return MeshTopology::Triangles;
}

// The rest shape of a morphed mesh is the base plus the default weights' share of each target.
void applyDefaultWeights(PrimitiveData& primitive, const std::vector<float>& weights) {
  const std::size_t count = primitive.positions.size();
  // The shorter list sets the end: targets without a weight count as weight zero, and surplus
  // weights are ignored.
  for (std::size_t t = 0; t < primitive.targets.size() && t < weights.size(); ++t) {
    const float weight = weights[t];
    if (weight == 0.0f) continue;
    const MorphTargetData& target = primitive.targets[t];
    // Target positions are offsets from the base, so weight 0.5 with an offset of 2 moves a vertex
    // by 1. A target whose length differs from the vertex count is skipped, because its entries
    // could not be matched to vertices.
    if (target.positions.size() == count) {
      for (std::size_t i = 0; i < count; ++i)
        primitive.positions[i] += weight * target.positions[i];
    }
    if (target.normals.size() == count && primitive.normals.size() == count) {
      for (std::size_t i = 0; i < count; ++i)
        primitive.normals[i] += weight * target.normals[i];
      for (glm::vec3& normal : primitive.normals) {
        const float length = glm::length(normal);
        if (length > 0.0f) normal /= length;
      }
    }
  }
}

// Area-weighted vertex normals, for a primitive without normals in a mesh whose other
// primitives have them (one vertex list cannot be half flat-shaded by the renderer).
std::vector<glm::vec3> smoothNormals(const PrimitiveData& primitive) {
  // Starts at zero because the faces around a vertex are summed into it. The indices must lie
  // below the position count, as they are used unchecked here.
  std::vector<glm::vec3> normals(primitive.positions.size(), glm::vec3(0.0f));
  if (primitive.mode == PrimitiveMode::Triangles) {
    // Adding 2 to i, rather than subtracting from the unsigned size, keeps the test right for
    // lists shorter than three. Leftover indices are ignored: five indices give one triangle.
    for (std::size_t i = 0; i + 2 < primitive.indices.size(); i += 3) {
      const std::uint32_t a = primitive.indices[i], b = primitive.indices[i + 1],
                          c = primitive.indices[i + 2];
      // The cross product is twice as long as the triangle's area, which gives the weighting
      // without extra work. Edges (1,0,0) and (0,1,0) add (0,0,1); edges twice as long add
      // (0,0,4), so that face counts four times as much.
      const glm::vec3 face = glm::cross(primitive.positions[b] - primitive.positions[a],
                                        primitive.positions[c] - primitive.positions[a]);
      normals[a] += face;
      normals[b] += face;
      normals[c] += face;
    }
  }
  for (glm::vec3& normal : normals) {
    const float length = glm::length(normal);
    // A sum of length zero has no direction and dividing by it would give NaN, so such a vertex
    // points up. This covers points, lines, vertices outside any triangle and triangles without
    // area.
    normal = length > 0.0f ? normal / length : glm::vec3(0.0f, 1.0f, 0.0f);
  }
  return normals;
}

// Tells which optional attribute lists the finished mesh has. A list is either absent for the
// whole mesh or as long as the positions.
struct AttributesInUse {
  bool normals = false;
  bool tangents = false;
  bool texCoords0 = false;
  bool texCoords1 = false;
  bool colors = false;
};

AttributesInUse attributesOf(const MeshData& data) {
  AttributesInUse used;
  for (const PrimitiveData& primitive : data.primitives) {
    // One primitive with the attribute is enough to switch it on for the whole mesh;
    // appendPrimitive then fills it in for the others.
    used.normals |= !primitive.normals.empty();
    used.tangents |= !primitive.tangents.empty();
    used.texCoords0 |= !primitive.texCoords0.empty();
    used.texCoords1 |= !primitive.texCoords1.empty();
    used.colors |= !primitive.colors0.empty();
  }
  return used;
}

void appendPrimitive(Mesh& mesh, PrimitiveData& primitive, const AttributesInUse& used) {
  const std::size_t count = primitive.positions.size();
  // Taken before the positions are appended, so it is the number of this primitive's first vertex
  // in the shared list.
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  mesh.positions.insert(mesh.positions.end(), primitive.positions.begin(),
                        primitive.positions.end());
  if (used.normals) {
    // The morph weights are already applied at this point, so computed normals follow the morphed
    // shape. Normals of the wrong length are replaced as well.
    if (primitive.normals.size() != count) primitive.normals = smoothNormals(primitive);
    mesh.normals.insert(mesh.normals.end(), primitive.normals.begin(), primitive.normals.end());
  }
  // The fill values are neutral: a unit tangent with handedness 1, texture coordinates at the
  // origin, and white, which leaves a colour unchanged when multiplied.
  if (used.tangents) appendOr(mesh.tangents, primitive.tangents, count, glm::vec4(1, 0, 0, 1));
  if (used.texCoords0) appendOr(mesh.texCoords0, primitive.texCoords0, count, glm::vec2(0.0f));
  if (used.texCoords1) appendOr(mesh.texCoords1, primitive.texCoords1, count, glm::vec2(0.0f));
  if (used.colors) appendOr(mesh.colors, primitive.colors0, count, glm::vec4(1.0f));

  Mesh::SubMesh sub;
  sub.topology = topologyOf(primitive.mode);
  // Read before the indices below are added, so the range starts where the previous sub-mesh
  // ended.
  sub.firstIndex = static_cast<std::uint32_t>(mesh.indices.size());
  sub.indexCount = static_cast<std::uint32_t>(primitive.indices.size());
  mesh.subMeshes.push_back(sub);
  mesh.indices.reserve(mesh.indices.size() + primitive.indices.size());
  // A primitive's indices count from its own first vertex. With 4 vertices already in the mesh,
  // its index 2 becomes 6.
  for (std::uint32_t index : primitive.indices)
    mesh.indices.push_back(base + index);
}

// The entry itself stays, with its mode and material index, because makeMaterials still reads the
// material of each primitive after the geometry is gone.
void freePrimitive(PrimitiveData& primitive) {
  freeVector(primitive.positions);
  freeVector(primitive.normals);
  freeVector(primitive.tangents);
  freeVector(primitive.texCoords0);
  freeVector(primitive.texCoords1);
  freeVector(primitive.colors0);
  freeVector(primitive.joints0);
  freeVector(primitive.weights0);
  freeVector(primitive.indices);
  freeVector(primitive.targets);
}

// Builds materials from one model and remembers the textures made so far. Use a single maker for
// the whole model: sharing and the byte allowance work only across calls to the same one. It keeps
// a reference, so the model must outlive it.
class MaterialMaker {
 public:
  MaterialMaker(ModelData& model, std::uint64_t pictureAllowance)
      : model_(model), pictureAllowance_(pictureAllowance) {}

  std::shared_ptr<Material> make(const MaterialData& data) {
    auto material = std::make_shared<Material>();
    material->name = data.name;
    // Anything that is neither Mask nor Blend becomes Opaque.
    material->alphaMode = data.alphaMode == AlphaMode::Mask    ? MaterialAlphaMode::Mask
                          : data.alphaMode == AlphaMode::Blend ? MaterialAlphaMode::Blend
                                                               : MaterialAlphaMode::Opaque;
    material->doubleSided = data.doubleSided;
    material->unlit = data.unlit;
    material->setFloat("metallicFactor", data.metallicFactor);
    material->setFloat("roughnessFactor", data.roughnessFactor);
    material->setFloat("normalScale", data.normalTexture.scale);
    material->setFloat("occlusionStrength", data.occlusionTexture.scale);
    material->setFloat("alphaCutoff", data.alphaCutoff);
    material->setColor("baseColorFactor", data.baseColorFactor);
    material->setColor("emissiveFactor", glm::vec4(data.emissiveFactor, 1.0f));
    // The flag says whether the texels are sRGB encoded. Colour textures pass true; textures
    // holding data, such as roughness or normals, pass false, since decoding them as colour would
    // bend their values.
    material->setTexture("baseColorTexture", texture(data.baseColorTexture, true));
    material->setTexture("metallicRoughnessTexture", texture(data.metallicRoughnessTexture, false));
    material->setTexture("normalTexture", texture(data.normalTexture, false));
    material->setTexture("occlusionTexture", texture(data.occlusionTexture, false));
    material->setTexture("emissiveTexture", texture(data.emissiveTexture, true));
    addExtensions(data, *material);
    return material;
  }

 private:
  // Properties of the material extensions, set only for those the material has: a material
  // without them reads the defaults.
  void addExtensions(const MaterialData& data, Material& material) {
    // 1.5 is the default of KHR_materials_ior, so a material that states it explicitly is treated
    // like one that leaves it out.
    if (data.ior != 1.5f) material.setFloat("ior", data.ior);
    if (data.transmission) {
      material.setFloat("transmissionFactor", data.transmission->factor);
      material.setTexture("transmissionTexture", texture(data.transmission->texture, false));
    }
    if (data.volume) {
      material.setFloat("thicknessFactor", data.volume->thicknessFactor);
      material.setTexture("thicknessTexture", texture(data.volume->thicknessTexture, false));
      material.setFloat("attenuationDistance", data.volume->attenuationDistance);
      material.setColor("attenuationColor", glm::vec4(data.volume->attenuationColor, 1.0f));
    }
    if (data.clearcoat) {
      material.setFloat("clearcoatFactor", data.clearcoat->factor);
      material.setTexture("clearcoatTexture", texture(data.clearcoat->texture, false));
      material.setFloat("clearcoatRoughnessFactor", data.clearcoat->roughnessFactor);
      material.setTexture("clearcoatRoughnessTexture",
                          texture(data.clearcoat->roughnessTexture, false));
      material.setTexture("clearcoatNormalTexture", texture(data.clearcoat->normalTexture, false));
      material.setFloat("clearcoatNormalScale", data.clearcoat->normalTexture.scale);
    }
    if (data.sheen) {
      material.setColor("sheenColorFactor", glm::vec4(data.sheen->colorFactor, 1.0f));
      material.setTexture("sheenColorTexture", texture(data.sheen->colorTexture, true));
      material.setFloat("sheenRoughnessFactor", data.sheen->roughnessFactor);
      material.setTexture("sheenRoughnessTexture", texture(data.sheen->roughnessTexture, false));
    }
    if (data.specular) {
      material.setFloat("specularFactor", data.specular->factor);
      material.setTexture("specularTexture", texture(data.specular->texture, false));
      material.setColor("specularColorFactor", glm::vec4(data.specular->colorFactor, 1.0f));
      material.setTexture("specularColorTexture", texture(data.specular->colorTexture, true));
    }
  }

  // Slots that use one texture the same way share one MaterialTexture, so the renderer uploads
  // it once.
  std::shared_ptr<const MaterialTexture> texture(const TextureRef& ref, bool srgb) {
    // An absent or out-of-range reference gives an empty slot instead of failing the load. The
    // sign is tested before the cast, because a negative value would turn into a huge index.
    if (ref.texture < 0 || static_cast<std::size_t>(ref.texture) >= model_.textures.size()) {
      return nullptr;
    }
    const TextureData& source = model_.textures[static_cast<std::size_t>(ref.texture)];
    if (source.image < 0 || static_cast<std::size_t>(source.image) >= model_.images.size()) {
      return nullptr;
    }
    const ImageData& image = model_.images[static_cast<std::size_t>(source.image)];
    // An image that failed to decode has neither form, so its slot stays empty too.
    if (!image.picture && !image.compressed) return nullptr;

    MaterialTexture made;
    made.picture = image.picture;
    made.compressed = image.compressed;
    made.srgb = srgb;
    // Without a valid sampler, the filters and wrap modes keep the defaults of MaterialTexture.
    if (source.sampler >= 0 && static_cast<std::size_t>(source.sampler) < model_.samplers.size()) {
      const SamplerData& sampler = model_.samplers[static_cast<std::size_t>(source.sampler)];
      made.magFilter = sampler.magFilter;
      made.minFilter = sampler.minFilter;
      made.wrapS = sampler.wrapS;
      made.wrapT = sampler.wrapT;
    }
    made.texCoord = ref.texCoord;
    if (ref.transform) {
      made.offset = ref.transform->offset;
      made.rotation = ref.transform->rotation;
      made.scale = ref.transform->scale;
      // The transform's own coordinate set, when given, overrides the one named by the reference,
      // so this must follow the assignment above.
      if (ref.transform->texCoord) made.texCoord = *ref.transform->texCoord;
    }
    // Looked up before any bytes are counted, so repeating an identical use costs nothing.
    for (const auto& known : made_) {
      if (sameUse(*known, made)) return known;
    }
    // The decoding counted each picture once, as its CPU copy and its copy on the GPU. A further
    // use (sRGB and linear, say) is another GPU copy, which must fit in what the allowance has
    // left, or the slot shows its factor alone.
    const std::size_t uses =
        static_cast<std::size_t>(std::count_if(made_.begin(), made_.end(), [&](const auto& known) {
          return known->picture == made.picture && known->compressed == made.compressed;
        }));
    if (uses > 0) {
      const std::uint64_t extra =
          image.picture ? mipmappedPictureBytes(image.picture->width, image.picture->height)
                        : image.compressed->bytes();
      // The std::min stops the unsigned subtraction from wrapping when the allowance is already
      // exceeded. Take a 2x2 picture with 16 bytes of pixels and an allowance of 60: it counts 20
      // with mipmaps plus 16, which leaves 24. A second use of 20 fits and leaves 4, so a third is
      // refused.
      if (extra > pictureAllowance_ - std::min(pictureAllowance_, pictureBytes())) return nullptr;
      extraUseBytes_ += extra;
    }
    auto shared = std::make_shared<const MaterialTexture>(std::move(made));
    made_.push_back(shared);
    return shared;
  }

  // Pictures are compared by pointer, not by content. Each field that texture() fills in must be
  // compared here, or two slots with different settings would be merged into one.
  static bool sameUse(const MaterialTexture& a, const MaterialTexture& b) {
    return a.picture == b.picture && a.compressed == b.compressed && a.srgb == b.srgb &&
           a.magFilter == b.magFilter && a.minFilter == b.minFilter && a.wrapS == b.wrapS &&
           a.wrapT == b.wrapT && a.texCoord == b.texCoord && a.offset == b.offset &&
           a.rotation == b.rotation && a.scale == b.scale;
  }

  // What the pictures take so far, counted as the decoding did (each picture's CPU copy and GPU
  // copy), with the extra uses after.
  std::uint64_t pictureBytes() const {
    // The sum is made once, when a further use first needs it. That has to happen while the model
    // still holds its pictures, so makeMaterials releases them only after its material loop.
    if (!decodedCounted_) {
      std::set<const Texture*> counted;
      for (const ImageData& image : model_.images) {
        // Images with the same encoded bytes share one decoded picture; the set counts it once.
        if (!image.picture || !counted.insert(image.picture.get()).second) continue;
        decodedBytes_ += mipmappedPictureBytes(image.picture->width, image.picture->height) +
                         image.picture->rgba.size();
      }
      std::set<const CompressedTexture*> countedBlocks;
      for (const ImageData& image : model_.images) {
        if (!image.compressed || !countedBlocks.insert(image.compressed.get()).second) continue;
        decodedBytes_ += 2 * image.compressed->bytes();  // the CPU copy and the GPU copy
      }
      decodedCounted_ = true;
    }
    return decodedBytes_ + extraUseBytes_;
  }

  ModelData& model_;
  std::uint64_t pictureAllowance_;
  // Grows only when a further use is accepted, so a refused one leaves room for a smaller one
  // later.
  std::uint64_t extraUseBytes_ = 0;
  mutable std::uint64_t decodedBytes_ = 0;
  mutable bool decodedCounted_ = false;
  // One entry per distinct use, shared with the materials; it serves both the lookup and the count
  // of uses per picture.
  std::vector<std::shared_ptr<const MaterialTexture>> made_;
};

// Needs meshMaterials and materials to be complete, as it copies from the first and points into
// the second.
void makeVariantMaterials(const ModelData& model, ModelResources& resources) {
  if (model.variants.empty()) return;
  resources.meshVariantMaterials.resize(model.meshes.size());
  for (std::size_t mesh = 0; mesh < model.meshes.size(); ++mesh) {
    // Each variant starts as a copy of the mesh's normal materials, so the mappings below replace
    // only the slots they name. With 3 variants and 2 primitives, this makes 3 lists of 2.
    resources.meshVariantMaterials[mesh].assign(model.variants.size(),
                                                resources.meshMaterials[mesh]);
  }
  for (const VariantMapping& mapping : model.variantMappings) {
    // A negative index becomes a huge unsigned value in these casts, so the upper bound tests
    // below reject it as well.
    const auto mesh = static_cast<std::size_t>(mapping.mesh);
    const auto slot = static_cast<std::size_t>(mapping.primitive);
    const auto material = static_cast<std::size_t>(mapping.material);
    if (mesh >= resources.meshVariantMaterials.size() || material >= resources.materials.size())
      continue;
    auto& variants = resources.meshVariantMaterials[mesh];
    for (const int variant : mapping.variants) {
      if (variant < 0 || static_cast<std::size_t>(variant) >= variants.size()) continue;
      std::vector<std::shared_ptr<Material>>& slots = variants[static_cast<std::size_t>(variant)];
      // When two mappings name the same variant and slot, the later one wins.
      if (slot < slots.size()) slots[slot] = resources.materials[material];
    }
  }
}

}  // namespace

std::shared_ptr<Mesh> makeMesh(MeshData& data) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = data.name;
  // Must be read before the loop below, which empties the primitives one by one.
  const AttributesInUse used = attributesOf(data);
  std::size_t vertices = 0;
  std::size_t indices = 0;
  for (const PrimitiveData& primitive : data.primitives) {
    vertices += primitive.positions.size();
    indices += primitive.indices.size();
  }
  // Reserving the totals up front avoids regrowing these lists, which would briefly hold the old
  // and the new storage together.
  mesh->positions.reserve(vertices);
  mesh->indices.reserve(indices);
  for (PrimitiveData& primitive : data.primitives) {
    applyDefaultWeights(primitive, data.weights);
    appendPrimitive(*mesh, primitive, used);
    // Each primitive's arrays go as soon as they are copied, so the peak stays near one copy.
    freePrimitive(primitive);
  }
  // Runs once all positions are in, because the bounds have to cover the whole mesh.
  mesh->measureVertices();
  return mesh;
}

void makeMeshes(ModelData& model, ModelResources& resources, std::stop_token stop,
                const std::function<void()>& meshMade) {
  resources.meshes.reserve(model.meshes.size());
  for (MeshData& data : model.meshes) {
    // The meshes converted before a stop have already given up their arrays, so the same model
    // cannot be converted again.
    if (stop.stop_requested()) fail("loading was cancelled");
    resources.meshes.push_back(makeMesh(data));
    // Calling an empty std::function would throw, hence the test.
    if (meshMade) meshMade();
  }
}

void makeMaterials(ModelData& model, ModelResources& resources, const LoadLimits& limits,
                   std::stop_token stop) {
  // The allowance is the same limit that the decoding checked its pictures against, so further
  // uses get only what decoding left over.
  MaterialMaker maker(model, limits.maxPictureBytes);
  resources.materials.reserve(model.materials.size());
  for (const MaterialData& data : model.materials) {
    if (stop.stop_requested()) fail("loading was cancelled");
    resources.materials.push_back(maker.make(data));
  }
  // The materials hold the pictures now; the model keeps none, so the renderer's upload frees them.
  for (ImageData& image : model.images) {
    image.picture.reset();
    image.compressed.reset();
    image.encoded.reset();
  }

  resources.meshMaterials.reserve(model.meshes.size());
  for (const MeshData& data : model.meshes) {
    std::vector<std::shared_ptr<Material>> slots;
    slots.reserve(data.primitives.size());
    for (const PrimitiveData& primitive : data.primitives) {
      const int index = primitive.material;
      if (index >= 0 && static_cast<std::size_t>(index) < resources.materials.size()) {
        slots.push_back(resources.materials[static_cast<std::size_t>(index)]);
        continue;
      }
      // Made only when first needed, then shared by all primitives without a valid material index.
      // The images are already released here, so its texture slots stay empty.
      if (!resources.defaultMaterial) {
        resources.defaultMaterial = maker.make(MaterialData{});
        resources.defaultMaterial->name = "Default";
      }
      slots.push_back(resources.defaultMaterial);
    }
    resources.meshMaterials.push_back(std::move(slots));
  }
  makeVariantMaterials(model, resources);
}

}  // namespace habitaro::gltf
