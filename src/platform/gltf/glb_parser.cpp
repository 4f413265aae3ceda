/*
 * Turns a GLB's JSON and binary data into a ModelData in two steps. The constructor parses the
 * JSON and sets up the readers for buffer views and accessors; readDescription() then fills
 * everything but geometry, and readGeometry() decodes meshes and skins. That order is required,
 * because the description leaves behind the counts against which geometry checks its indices. One
 * budget_ is shared by all steps, so the limits hold for the whole model. Bad input ends the load
 * through fail(), while a picture that cannot be taken only sets its own error and leaves the
 * model usable.
 */
#include "platform/gltf/glb_parser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gltf/data_uri.h"
#include "platform/gltf/draco_primitive.h"
#include "platform/gltf/extension_policy.h"
#include "platform/gltf/glb_container.h"
#include "platform/gltf/primitive_topology.h"
#include "platform/gltf/scene_build_order.h"

namespace habitaro::gltf {
namespace {

using json::dom::array;
using json::dom::element;
using json::dom::object;

std::string numbered(const char* kind, std::size_t index) {
  return std::string(kind) + " " + std::to_string(index);
}

// Gives nullopt both when the entry has no extensions at all and when it has others but not this
// one, so callers test a single case.
std::optional<object> extension(object entry, std::string_view name, const std::string& where) {
  const std::optional<object> extensions = json::objectMember(entry, "extensions", where);
  if (!extensions) return std::nullopt;
  return json::objectMember(*extensions, name, where);
}

// Recognises a picture by its leading bytes. Each length test comes before the bytes it guards, so
// short or empty data falls through to the empty string, which callers take as "not recognised".
std::string sniffMimeType(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N') {
    return "image/png";
  }
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8) return "image/jpeg";
  // A WebP file is a RIFF container: bytes 0 to 3 say RIFF and 8 to 11 say WEBP. The four between
  // hold a size that differs per file and are not compared.
  if (bytes.size() >= 12 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") &&
      std::equal(bytes.begin() + 8, bytes.begin() + 12, "WEBP")) {
    return "image/webp";
  }
  if (bytes.size() >= 12 && bytes[0] == 0xAB && bytes[1] == 'K' && bytes[2] == 'T' &&
      bytes[3] == 'X' && bytes[5] == '2') {
    return "image/ktx2";
  }
  return {};
}

TextureRef readTextureRef(object material, std::string_view key, std::size_t textureCount,
                          const std::string& where) {
  TextureRef ref;
  // An absent texture is normal and returns the default reference; a texture object that is
  // present but has no index is an error.
  const std::optional<object> info = json::objectMember(material, key, where);
  if (!info) return ref;
  const std::string at = where + " " + std::string(key);
  ref.texture = json::indexMember(*info, "index", textureCount, at);
  if (ref.texture < 0) fail(at + ": index is missing");
  ref.texCoord = static_cast<int>(json::sizeMember(*info, "texCoord", 0, at));
  // One field serves two meanings: the normal map's scale, or the occlusion map's strength. For
  // other textures it keeps its default.
  if (key == "normalTexture" || key == "clearcoatNormalTexture") {
    ref.scale = static_cast<float>(json::numberMember(*info, "scale", 1.0, at));
  } else if (key == "occlusionTexture") {
    ref.scale = static_cast<float>(json::numberMember(*info, "strength", 1.0, at));
  }
  if (const std::optional<object> transform = extension(*info, "KHR_texture_transform", at)) {
    TextureTransform t;
    t.offset = json::vecMember<2>(*transform, "offset", glm::vec2(0.0f), at);
    t.rotation = static_cast<float>(json::numberMember(*transform, "rotation", 0.0, at));
    t.scale = json::vecMember<2>(*transform, "scale", glm::vec2(1.0f), at);
    // Kept beside ref.texCoord rather than written over it, so whoever uses the reference has to
    // let the transform's set win when there is one.
    if (const auto texCoord = json::integerMember(*transform, "texCoord", at)) {
      if (*texCoord < 0) fail(at + ": KHR_texture_transform texCoord is negative");
      t.texCoord = static_cast<int>(*texCoord);
    }
    ref.transform = t;
  }
  return ref;
}

// A node's matrix as translation, rotation and scale; a mirroring matrix gets a negative x scale.
void decompose(const glm::mat4& m, NodeData& node) {
  // glm stores columns, so m[3] is the translation and m[0] to m[2] are the scaled axes, whose
  // lengths are the scale.
  node.translation = glm::vec3(m[3]);
  glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                  glm::length(glm::vec3(m[2])));
  // Lengths lose the sign, and a negative determinant is what remains of a mirroring. Which axis
  // was mirrored does not matter: diag(1, 1, -1) becomes scale (-1, 1, 1) with a half turn about
  // y, which multiplies back to the same matrix.
  if (glm::determinant(glm::mat3(m)) < 0.0f) scale.x = -scale.x;
  node.scale = scale;
  // A flattened axis has no direction to recover, and dividing by it would put non-finite numbers
  // in the quaternion. The rotation then keeps its default, while translation and scale are
  // already set.
  if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return;
  // Dividing x by its possibly negative scale makes these three axes a proper rotation without
  // mirroring, which quat_cast needs.
  const glm::mat3 rotation(glm::vec3(m[0]) / scale.x, glm::vec3(m[1]) / scale.y,
                           glm::vec3(m[2]) / scale.z);
  node.rotation = glm::normalize(glm::quat_cast(rotation));
}

void computeBounds(const std::vector<glm::vec3>& positions, PrimitiveData& primitive) {
  // Without positions the bounds keep their defaults; the code below reads positions[0].
  if (positions.empty()) return;
  // One branch-free pass; only a model with non-finite coordinates pays for the careful one.
  glm::vec3 low = positions[0];
  glm::vec3 high = positions[0];
  for (const glm::vec3& p : positions) {
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  const auto finite = [](const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  // An infinite coordinate ends up in low or high and so shows here. The second pass then starts
  // afresh and skips each point that has a non-finite coordinate, so one bad vertex does not
  // stretch the box without end.
  if (!finite(low) || !finite(high) || !finite(positions[0])) {
    low = glm::vec3(std::numeric_limits<float>::max());
    high = glm::vec3(std::numeric_limits<float>::lowest());
    bool any = false;
    for (const glm::vec3& p : positions) {
      if (!finite(p)) continue;
      low = glm::min(low, p);
      high = glm::max(high, p);
      any = true;
    }
    // With no finite point at all, low and high still hold their inverted start values; a zero box
    // at the origin replaces them.
    if (!any) low = high = glm::vec3(0.0f);
  }
  primitive.boundsMin = low;
  primitive.boundsMax = high;
}

// Every index below `vertexCount`. The pass compares as signed 32-bit numbers, which baseline
// x86-64 vectorises (it has no unsigned compare); the message then names the largest index.
void checkIndices(const std::vector<std::uint32_t>& indices, std::uint64_t vertexCount,
                  const std::string& where) {
  // The limit is capped at the largest signed value so that the comparison stays valid. With 3
  // vertices the limit is 3: index 2 passes, index 3 is caught as too large, and 0xFFFFFFFF
  // becomes -1 and is caught as negative.
  const std::int32_t limit =
      static_cast<std::int32_t>(std::min<std::uint64_t>(vertexCount, 0x7FFFFFFF));
  std::int32_t bad = 0;
  for (const std::uint32_t index : indices) {
    const std::int32_t value = static_cast<std::int32_t>(index);
    // Results are gathered without a branch so that the loop can be vectorised. `bad` therefore
    // says only that some index failed, and the slower search for the largest runs just in that
    // case.
    bad |= static_cast<std::int32_t>(value < 0) | static_cast<std::int32_t>(value >= limit);
  }
  if (bad == 0) return;
  const std::uint32_t largest = *std::max_element(indices.begin(), indices.end());
  if (largest < vertexCount) return;  // only for more than 2^31 vertices
  fail(where + ": index " + std::to_string(largest) + " out of range (" +
       std::to_string(vertexCount) + " vertices)");
}

// What the parsed document of `json` will take: the parser's padded copy and strings (about the
// text's size each), then for every structural character its index, its tape entries and the
// loader's own handle on the value (a number in an array, the densest case, takes about 32 bytes
// beside its two characters of text).
std::uint64_t parsedJsonBytes(std::string_view json) {
  constexpr std::uint64_t kBytesPerStructural = 32;
  // {"a":[1,2]} has 11 characters, and its 6 structural ones plus this 1 make 7, so the estimate
  // is 2 * 11 + 7 * 32 = 246 bytes. Such characters inside strings are counted as well, which can
  // only raise the estimate.
  std::uint64_t structurals = 1;
  for (const char c : json) {
    structurals += c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}';
  }
  return 2 * static_cast<std::uint64_t>(json.size()) + structurals * kBytesPerStructural;
}

// A factor of an extension that must lie in [low, high].
float boundedNumber(object entry, std::string_view key, double fallback, double low, double high,
                    const std::string& where) {
  const double value = json::numberMember(entry, key, fallback, where);
  // Written as a negated range test so that a NaN, for which every comparison is false, fails too.
  if (!(value >= low && value <= high)) {
    fail(where + ": " + std::string(key) + " " + std::to_string(value) + " is outside [" +
         std::to_string(low) + ", " + std::to_string(high) + "]");
  }
  return static_cast<float>(value);
}

// The material extensions the shader draws: transmission, volume, index of refraction,
// clearcoat, sheen and specular.
void readMaterialExtensions(object material, std::size_t textures, const std::string& where,
                            MaterialData& data) {
  // An upper bound for factors that have none by nature. It lies well below the largest float,
  // about 3.4e38, so the cast from double stays finite.
  constexpr double kLarge = 1e30;
  if (const auto ior = extension(material, "KHR_materials_ior", where)) {
    const std::string at = where + " KHR_materials_ior";
    const double value = json::numberMember(*ior, "ior", 1.5, at);
    // 0 is the limit of an infinitely strong reflection; otherwise no medium bends less than air.
    if (!(value == 0.0 || (value >= 1.0 && value <= kLarge))) {
      fail(at + ": ior " + std::to_string(value) + " is neither 0 nor at least 1");
    }
    data.ior = static_cast<float>(value);
  }
  if (const auto found = extension(material, "KHR_materials_transmission", where)) {
    const std::string at = where + " KHR_materials_transmission";
    // Engaged as soon as the extension is present, even with no members: its presence is told by
    // the optional, its values by the factors, which then take the fallbacks below.
    TransmissionData& t = data.transmission.emplace();
    t.factor = boundedNumber(*found, "transmissionFactor", 0.0, 0.0, 1.0, at);
    t.texture = readTextureRef(*found, "transmissionTexture", textures, at);
  }
  if (const auto found = extension(material, "KHR_materials_volume", where)) {
    const std::string at = where + " KHR_materials_volume";
    VolumeData& v = data.volume.emplace();
    v.thicknessFactor = boundedNumber(*found, "thicknessFactor", 0.0, 0.0, kLarge, at);
    v.thicknessTexture = readTextureRef(*found, "thicknessTexture", textures, at);
    // Tested for presence first, because there is no number to fall back on: when the member is
    // missing, the default in VolumeData stands, while an explicit 0 is refused.
    if (json::member(*found, "attenuationDistance")) {
      const double distance = json::numberMember(*found, "attenuationDistance", 0.0, at);
      if (!(distance > 0.0)) {
        fail(at + ": attenuationDistance " + std::to_string(distance) + " is not positive");
      }
      v.attenuationDistance = static_cast<float>(distance);
    }
    v.attenuationColor = json::vecMember<3>(*found, "attenuationColor", glm::vec3(1.0f), at);
  }
  if (const auto found = extension(material, "KHR_materials_clearcoat", where)) {
    const std::string at = where + " KHR_materials_clearcoat";
    ClearcoatData& c = data.clearcoat.emplace();
    c.factor = boundedNumber(*found, "clearcoatFactor", 0.0, 0.0, 1.0, at);
    c.texture = readTextureRef(*found, "clearcoatTexture", textures, at);
    c.roughnessFactor = boundedNumber(*found, "clearcoatRoughnessFactor", 0.0, 0.0, 1.0, at);
    c.roughnessTexture = readTextureRef(*found, "clearcoatRoughnessTexture", textures, at);
    c.normalTexture = readTextureRef(*found, "clearcoatNormalTexture", textures, at);
  }
  if (const auto found = extension(material, "KHR_materials_sheen", where)) {
    const std::string at = where + " KHR_materials_sheen";
    SheenData& sheen = data.sheen.emplace();
    sheen.colorFactor = json::vecMember<3>(*found, "sheenColorFactor", glm::vec3(0.0f), at);
    sheen.colorTexture = readTextureRef(*found, "sheenColorTexture", textures, at);
    sheen.roughnessFactor = boundedNumber(*found, "sheenRoughnessFactor", 0.0, 0.0, 1.0, at);
    sheen.roughnessTexture = readTextureRef(*found, "sheenRoughnessTexture", textures, at);
  }
  if (const auto found = extension(material, "KHR_materials_specular", where)) {
    const std::string at = where + " KHR_materials_specular";
    SpecularData& specular = data.specular.emplace();
    // The fallback is 1 here, where the other layers fall back to 0: an empty specular extension
    // leaves the reflection at full strength rather than switching it off.
    specular.factor = boundedNumber(*found, "specularFactor", 1.0, 0.0, 1.0, at);
    specular.texture = readTextureRef(*found, "specularTexture", textures, at);
    specular.colorFactor = json::vecMember<3>(*found, "specularColorFactor", glm::vec3(1.0f), at);
    specular.colorTexture = readTextureRef(*found, "specularColorTexture", textures, at);
  }
}

}  // namespace

// Leaves the parser ready to read or throws through fail(); no half-open state is kept. `bytes`
// must outlive the parser, since the chunks point into it and the binary one is handed on to
// data_.
GlbParser::GlbParser(std::span<const std::uint8_t> bytes, const LoadLimits& limits,
                     const LoadControl& control)
    : control_(control), budget_(limits) {
  if (control_.reached) control_.reached(LoadStage::Parse);
  Result<GlbChunks> chunks = readGlbChunks(bytes);
  if (!chunks) fail(chunks.error());
  // The size is refused before the text is scanned, and the estimate is reserved before the text
  // is parsed, so an oversized document is turned away before the parser allocates for it.
  if (chunks->json.size() > limits.maxJsonBytes) {
    fail("JSON chunk of " + std::to_string(chunks->json.size()) + " bytes exceeds the limit of " +
         std::to_string(limits.maxJsonBytes) + " bytes");
  }
  budget_.reserveBytes(parsedJsonBytes(chunks->json), "JSON chunk");
  element document;
  // The document belongs to parser_, and root_ and the objects read from it are only handles into
  // it. Parsing anything else with parser_ would invalidate them.
  const simdjson::error_code failure =
      parser_.parse(chunks->json.data(), chunks->json.size()).get(document);
  if (failure != simdjson::SUCCESS) {
    fail(std::string("JSON chunk: ") + simdjson::error_message(failure));
  }
  root_ = json::asObject(document, "JSON chunk");
  // Comes before the readers are built, so a file of the wrong version or with an unsupported
  // required extension gets that message rather than one about its buffers.
  checkAsset();
  // data_ has to exist first, because accessors_ is built on it. Both work on budget_, so what
  // they reserve counts towards the same total.
  data_.emplace(root_, chunks->bin, budget_);
  accessors_.emplace(root_, *data_, budget_);
}

// Cancelling travels the same way as a bad file: fail() throws, and parseGlb or loadGlb returns
// the message as an Error. Called at the start of each mesh, primitive, morph target and skin.
void GlbParser::checkStop() const {
  if (control_.stop.stop_requested()) fail("loading was cancelled");
}

void GlbParser::checkAsset() {
  const std::optional<object> asset = json::objectMember(root_, "asset", "root");
  if (!asset) fail("asset is missing: not a glTF 2.0 file");
  const std::string version = json::stringMember(*asset, "version", "asset");
  // Version 1 files get a message of their own, since they are a different format rather than a
  // newer one.
  if (version.starts_with("1")) {
    fail("glTF " + version + " is not supported: only glTF 2.0 files load");
  }
  const std::string minVersion = json::stringMember(*asset, "minVersion", "asset");
  // A later 2.x file loads as long as it does not demand more: "2.1" without a minVersion or with
  // "2.0" passes, "2.1" with minVersion "2.1" is refused. A bare "2" is refused, as the dot is
  // part of the test.
  if (!version.starts_with("2.") || (!minVersion.empty() && minVersion != "2.0")) {
    fail("glTF version " + version + " is not supported: only glTF 2.0 files load");
  }
  for (element required : json::arrayMember(root_, "extensionsRequired", "root")) {
    std::string_view name;
    if (required.get_string().get(name) != simdjson::SUCCESS) {
      fail("extensionsRequired: not a string");
    }
    // A required extension the model can be drawn without (ReadIgnored) is accepted; the log
    // says what the picture lacks.
    if (extensionSupport(name) == ExtensionSupport::Unknown) {
      fail("required extension " + std::string(name) + " is not supported");
    }
  }
}

// The order of the calls matters, because each step checks its indices against lists made earlier:
// textures against images, materials against textures, nodes against lights, scenes against nodes.
// checkDrawnParts() comes last, when nodes and scenes are known to be consistent.
void GlbParser::readDescription(ModelData& model) {
  for (element used : json::arrayMember(root_, "extensionsUsed", "root")) {
    std::string_view name;
    // An entry that is not a string is passed over, because this list only informs; in
    // extensionsRequired the same mistake ends the load.
    if (used.get_string().get(name) == simdjson::SUCCESS) model.extensionsUsed.emplace_back(name);
  }
  readLightsAndVariants(model);
  readImages(model);
  readTextures(model);
  readMaterials(model);
  // Counted from the JSON before any node is read, since a node may name a child that comes later
  // in the list.
  nodeCount_ = json::arrayMember(root_, "nodes", "root").size();
  skinCount_ = json::arrayMember(root_, "skins", "root").size();
  readNodes(model);
  readScenes(model);
  checkDrawnParts(model);
}

// Expects readDescription() to have run on the same model. loadGlb calls it while other threads
// decode the pictures, so it must not touch model.images; it writes only the meshes, the skins and
// the variant mappings.
void GlbParser::readGeometry(ModelData& model) {
  checkStop();
  if (control_.reached) control_.reached(LoadStage::Geometry);
  readMeshes(model);
  readSkins(model);
}

void GlbParser::readLightsAndVariants(ModelData& model) {
  const std::optional<object> extensions = json::objectMember(root_, "extensions", "root");
  // Without root extensions there are no lights and no variants, so any light index a node gives,
  // or any variant a mapping names, has an empty list to be checked against.
  if (!extensions) return;
  if (const auto lights = json::objectMember(*extensions, "KHR_lights_punctual", "root")) {
    std::size_t index = 0;
    const std::vector<element> entries = json::arrayMember(*lights, "lights", "root");
    reserveEntries<LightData>(entries.size(), "KHR_lights_punctual");
    for (element entry : entries) {
      const std::string where = "KHR_lights_punctual light " + std::to_string(index++);
      const object light = json::asObject(entry, where);
      LightData& data = model.lights.emplace_back();
      data.name = json::stringMember(light, "name", where);
      data.type = json::stringMember(light, "type", where);
      data.color = json::vecMember<3>(light, "color", glm::vec3(1.0f), where);
      data.intensity = static_cast<float>(json::numberMember(light, "intensity", 1.0, where));
    }
  }
  if (const auto variants = json::objectMember(*extensions, "KHR_materials_variants", "root")) {
    std::size_t index = 0;
    const std::vector<element> entries = json::arrayMember(*variants, "variants", "root");
    reserveEntries<std::string>(entries.size(), "KHR_materials_variants");
    for (element entry : entries) {
      const std::string where = "KHR_materials_variants variant " + std::to_string(index++);
      model.variants.push_back(json::stringMember(json::asObject(entry, where), "name", where));
    }
  }
  // Kept for readVariantMappings(), which runs later with the geometry and has no access to the
  // model.
  variantCount_ = model.variants.size();
}

void GlbParser::readImages(ModelData& model) {
  std::size_t index = 0;
  const std::vector<element> images = json::arrayMember(root_, "images", "root");
  reserveEntries<ImageData>(images.size(), "images");
  // One copy of a view's bytes however many images name it.
  std::map<int, std::shared_ptr<const std::vector<std::uint8_t>>> viewCopies;
  for (element entry : images) {
    const std::string where = numbered("image", index++);
    const object image = json::asObject(entry, where);
    ImageData& data = model.images.emplace_back();
    data.name = json::stringMember(image, "name", where);
    data.mimeType = json::stringMember(image, "mimeType", where);
    const int view = json::indexMember(image, "bufferView", data_->viewCount(), where);
    const std::optional<std::string_view> uri = json::optionalString(image, "uri", where);
    if (view >= 0) {
      // Images that name the same view share one vector, and the budget is charged when the copy
      // is made: three images on one view of 1 MiB cost 1 MiB, not three.
      std::shared_ptr<const std::vector<std::uint8_t>>& copy = viewCopies[view];
      if (!copy) {
        const std::span<const std::uint8_t> bytes = data_->view(view, where).bytes;
        budget_.reserveBytes(bytes.size(), where);
        copy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
      }
      data.encoded = copy;
    } else if (uri && isDataUri(*uri)) {
      budget_.reserveBytes(uri->size(), where);  // the decoded bytes take three quarters of it
      std::optional<DataUri> decoded = decodeDataUri(*uri);
      if (!decoded) {
        data.error = where + ": data URI is neither valid base64 nor valid URL-encoded text";
      } else {
        data.encoded = std::make_shared<const std::vector<std::uint8_t>>(std::move(decoded->bytes));
        // A type the image states itself takes precedence over the one written in its data URI.
        if (data.mimeType.empty()) data.mimeType = decoded->mimeType;
      }
    } else if (uri) {
      // The model stays usable: its materials show their factors alone.
      data.error = where + ": external URI refused (a GLB is read from its own bytes alone)";
    } else {
      data.error = where + ": neither bufferView nor uri";
    }
    // The bytes are consulted only where the file gives no useful type; a specific type is kept
    // even if the bytes look different. If they are not recognised either, the type stays as it
    // was.
    if (data.mimeType.empty() || data.mimeType == "application/octet-stream") {
      const std::string sniffed = data.encoded ? sniffMimeType(*data.encoded) : std::string();
      if (!sniffed.empty()) data.mimeType = sniffed;
    }
  }
}

void GlbParser::readTextures(ModelData& model) {
  std::size_t index = 0;
  // Samplers come first, because each texture's sampler index is checked against model.samplers.
  const std::vector<element> samplers = json::arrayMember(root_, "samplers", "root");
  reserveEntries<SamplerData>(samplers.size(), "samplers");
  for (element entry : samplers) {
    const std::string where = numbered("sampler", index++);
    const object sampler = json::asObject(entry, where);
    SamplerData& data = model.samplers.emplace_back();
    data.magFilter = static_cast<int>(json::integerMember(sampler, "magFilter", where).value_or(0));
    data.minFilter = static_cast<int>(json::integerMember(sampler, "minFilter", where).value_or(0));
    // A wrap mode the file leaves out is stored as 10497, a filter it leaves out as 0, so an unset
    // filter can still be told from a chosen one.
    data.wrapS = static_cast<int>(json::integerMember(sampler, "wrapS", where).value_or(10497));
    data.wrapT = static_cast<int>(json::integerMember(sampler, "wrapT", where).value_or(10497));
  }
  index = 0;
  const std::vector<element> textures = json::arrayMember(root_, "textures", "root");
  reserveEntries<TextureData>(textures.size(), "textures");
  for (element entry : textures) {
    const std::string where = numbered("texture", index++);
    const object texture = json::asObject(entry, where);
    TextureData& data = model.textures.emplace_back();
    data.sampler = json::indexMember(texture, "sampler", model.samplers.size(), where);
    data.image = json::indexMember(texture, "source", model.images.size(), where);
    // The core source is read first and the extensions replace it only if they name an image. An
    // extension object without a source leaves the earlier choice in place.
    if (const std::optional<object> webp = extension(texture, "EXT_texture_webp", where)) {
      const int source = json::indexMember(*webp, "source", model.images.size(), where);
      if (source >= 0) data.image = source;
    }
    // A KTX2 source wins over the PNG or JPEG fallback a file may also give.
    if (const std::optional<object> basisu = extension(texture, "KHR_texture_basisu", where)) {
      const int source = json::indexMember(*basisu, "source", model.images.size(), where);
      if (source >= 0) data.image = source;
    }
  }
}

void GlbParser::readMaterials(ModelData& model) {
  std::size_t index = 0;
  // Every texture reference below is checked against this count, so readTextures() has to come
  // first.
  const std::size_t textures = model.textures.size();
  const std::vector<element> materials = json::arrayMember(root_, "materials", "root");
  reserveEntries<MaterialData>(materials.size(), "materials");
  for (element entry : materials) {
    const std::string where = numbered("material", index++);
    const object material = json::asObject(entry, where);
    MaterialData& data = model.materials.emplace_back();
    data.name = json::stringMember(material, "name", where);
    // A material without this object keeps the defaults of MaterialData; the fallbacks below apply
    // only to members missing inside an object that is there.
    if (const auto pbr = json::objectMember(material, "pbrMetallicRoughness", where)) {
      const std::string at = where + " pbrMetallicRoughness";
      data.baseColorFactor = json::vecMember<4>(*pbr, "baseColorFactor", glm::vec4(1.0f), at);
      data.baseColorTexture = readTextureRef(*pbr, "baseColorTexture", textures, at);
      data.metallicFactor = static_cast<float>(json::numberMember(*pbr, "metallicFactor", 1.0, at));
      data.roughnessFactor =
          static_cast<float>(json::numberMember(*pbr, "roughnessFactor", 1.0, at));
      data.metallicRoughnessTexture =
          readTextureRef(*pbr, "metallicRoughnessTexture", textures, at);
    }
    data.normalTexture = readTextureRef(material, "normalTexture", textures, where);
    data.occlusionTexture = readTextureRef(material, "occlusionTexture", textures, where);
    data.emissiveTexture = readTextureRef(material, "emissiveTexture", textures, where);
    data.emissiveFactor = json::vecMember<3>(material, "emissiveFactor", glm::vec3(0.0f), where);
    // Multiplied into the factor, so it must follow the line that reads emissiveFactor. A factor
    // of (1, 0.5, 0) with strength 4 is stored as (4, 2, 0): values above 1 are intended here.
    if (const auto strength = extension(material, "KHR_materials_emissive_strength", where)) {
      data.emissiveFactor *=
          static_cast<float>(json::numberMember(*strength, "emissiveStrength", 1.0, where));
    }
    data.unlit = extension(material, "KHR_materials_unlit", where).has_value();
    const std::string alphaMode = json::stringMember(material, "alphaMode", where);
    // A missing alphaMode and OPAQUE both leave the default. A misspelt mode is refused instead of
    // being drawn as something the file did not ask for.
    if (alphaMode == "MASK") {
      data.alphaMode = AlphaMode::Mask;
    } else if (alphaMode == "BLEND") {
      data.alphaMode = AlphaMode::Blend;
    } else if (!alphaMode.empty() && alphaMode != "OPAQUE") {
      fail(where + ": alphaMode \"" + alphaMode + "\" is not OPAQUE, MASK or BLEND");
    }
    data.alphaCutoff = static_cast<float>(json::numberMember(material, "alphaCutoff", 0.5, where));
    data.doubleSided = json::boolMember(material, "doubleSided", false, where);
    readMaterialExtensions(material, textures, where, data);
  }
  // Kept for readPrimitive() and readVariantMappings(), which check their material indices against
  // it.
  materialCount_ = model.materials.size();
}

void GlbParser::readNodes(ModelData& model) {
  // Taken from the JSON because model.meshes is still empty: meshes are made only in
  // readGeometry().
  const std::size_t meshCount = json::arrayMember(root_, "meshes", "root").size();
  const std::size_t cameraCount = json::arrayMember(root_, "cameras", "root").size();
  model.nodes.reserve(nodeCount_);
  std::size_t index = 0;
  const std::vector<element> nodes = json::arrayMember(root_, "nodes", "root");
  reserveEntries<NodeData>(nodes.size(), "nodes");
  for (element entry : nodes) {
    const std::string where = numbered("node", index);
    const object node = json::asObject(entry, where);
    NodeData& data = model.nodes.emplace_back();
    data.name = json::stringMember(node, "name", where);
    data.mesh = json::indexMember(node, "mesh", meshCount, where);
    data.skin = json::indexMember(node, "skin", skinCount_, where);
    data.camera = json::indexMember(node, "camera", cameraCount, where);
    if (const auto light = extension(node, "KHR_lights_punctual", where)) {
      data.light =
          json::indexMember(*light, "light", model.lights.size(), where + " KHR_lights_punctual");
    }
    if (const auto instancing = extension(node, "EXT_mesh_gpu_instancing", where)) {
      readInstances(*instancing, data, where + " EXT_mesh_gpu_instancing");
    }
    // Only the child indices are stored here. The parent links follow in a second pass, once every
    // node exists.
    for (element child : json::arrayMember(node, "children", where)) {
      data.children.push_back(json::asIndex(child, nodeCount_, where, "children"));
    }
    // A matrix takes the place of translation, rotation and scale: when it is present, those
    // members are not read.
    if (const std::optional<element> matrix = json::member(node, "matrix")) {
      array values;
      if (matrix->get_array().get(values) != simdjson::SUCCESS || values.size() != 16) {
        fail(where + ": matrix is not an array of 16 numbers");
      }
      glm::mat4 m;
      int i = 0;
      for (element value : values) {
        // glTF lists the matrix column by column, as glm stores it. Value 12 goes to m[3][0], the
        // x of the translation, where decompose() looks for it.
        m[i / 4][i % 4] = static_cast<float>(json::asNumber(value, where, "matrix"));
        ++i;
      }
      decompose(m, data);
    } else {
      data.translation = json::vecMember<3>(node, "translation", glm::vec3(0.0f), where);
      const glm::vec4 q = json::vecMember<4>(node, "rotation", glm::vec4(0, 0, 0, 1), where);
      // The file stores x, y, z, w, while glm's constructor takes w first; passing the vector
      // straight through would scramble the rotation.
      data.rotation = glm::quat(q.w, q.x, q.y, q.z);
      data.scale = json::vecMember<3>(node, "scale", glm::vec3(1.0f), where);
    }
    ++index;
  }
  // A hierarchy is a forest: every node has at most one parent and is not its own ancestor.
  for (std::size_t parent = 0; parent < model.nodes.size(); ++parent) {
    for (const int child : model.nodes[parent].children) {
      NodeData& node = model.nodes[static_cast<std::size_t>(child)];
      if (static_cast<std::size_t>(child) == parent) {
        fail(numbered("node", parent) + ": is its own child");
      }
      // Also catches a child that one parent lists twice; the message then names the same node on
      // both sides.
      if (node.parent >= 0) {
        fail(numbered("node", static_cast<std::size_t>(child)) + ": has two parents (nodes " +
             std::to_string(node.parent) + " and " + std::to_string(parent) + ")");
      }
      node.parent = static_cast<int>(parent);
    }
  }
  // A single parent each does not rule out a ring, for example 0 under 2, 1 under 0 and 2 under 1.
  // The walks below find rings: kOnPath marks the nodes of the current walk, kRooted those known
  // to lead up to a root.
  enum : std::uint8_t { kUnseen, kOnPath, kRooted };
  std::vector<std::uint8_t> state(model.nodes.size(), kUnseen);
  std::vector<int> path;
  for (std::size_t start = 0; start < model.nodes.size(); ++start) {
    path.clear();
    int at = static_cast<int>(start);
    // Climbs from the start node until it passes a root or meets a node already marked. No node is
    // entered twice over all the walks, so the check stays linear even for one long chain.
    while (at >= 0 && state[at] == kUnseen) {
      state[at] = kOnPath;
      path.push_back(at);
      at = model.nodes[at].parent;
    }
    // Nodes of earlier walks have all become kRooted, so a kOnPath node can only belong to this
    // walk, which means the climb has come back to itself.
    if (at >= 0 && state[at] == kOnPath) {
      fail(numbered("node", static_cast<std::size_t>(at)) + ": the hierarchy has a cycle");
    }
    for (const int node : path)
      state[node] = kRooted;
  }
}

// The instances' matrices from their TRANSLATION, ROTATION and SCALE accessors, each optional
// and all of one count.
void GlbParser::readInstances(object instancing, NodeData& node, const std::string& where) {
  const std::optional<object> attributes = json::objectMember(instancing, "attributes", where);
  if (!attributes) fail(where + ": attributes are missing");
  struct Attribute {
    const char* name;
    int rows;
    int accessor = -1;
  };
  // The order has to match `targets` further down, which is indexed by the same position.
  std::array<Attribute, 3> parts{{{"TRANSLATION", 3}, {"ROTATION", 4}, {"SCALE", 3}}};
  std::optional<std::uint64_t> count;
  for (Attribute& part : parts) {
    const std::string at = where + " " + part.name;
    part.accessor = json::indexMember(*attributes, part.name, accessors_->size(), at);
    if (part.accessor < 0) continue;
    const Accessor& accessor = accessors_->at(part.accessor);
    if (accessor.columns != 1 || accessor.rows != part.rows) {
      fail(at + ": accessor " + std::to_string(part.accessor) + " has the wrong type " +
           accessor.type);
    }
    // The first attribute present sets the count, and the others must agree, because instance i
    // takes its values from element i of each.
    if (count && *count != accessor.count) {
      fail(at + ": accessor " + std::to_string(part.accessor) + " has " +
           std::to_string(accessor.count) + " elements, the other attributes " +
           std::to_string(*count));
    }
    count = accessor.count;
    // Verified before any array is sized by the count, so a count the file's data cannot back is
    // refused before memory is taken for it.
    accessors_->checkRange(part.accessor, "accessor " + std::to_string(part.accessor));
  }
  // This return also protects the &translations[0][0] expressions below, which need at least one
  // element.
  if (!count || *count == 0) return;  // no instances: the mesh is drawn as it is
  // The sum runs over all nodes: with the default limit of 100'000, two nodes of 60'000 instances
  // each are refused at the second, though either would pass alone.
  instanceCount_ = checkedAdd(instanceCount_, *count, where);
  if (instanceCount_ > budget_.limits().maxInstances) {
    fail(where + ": the model has more than " + std::to_string(budget_.limits().maxInstances) +
         " instances");
  }
  reserveEntries<glm::mat4>(*count, where);
  // Prefilled with no translation, no rotation and unit scale, so an attribute that is left out
  // has no effect on the product.
  std::vector<glm::vec3> translations(*count, glm::vec3(0.0f));
  std::vector<glm::vec4> rotations(*count, glm::vec4(0, 0, 0, 1));
  std::vector<glm::vec3> scales(*count, glm::vec3(1.0f));
  float* targets[3] = {&translations[0][0], &rotations[0][0], &scales[0][0]};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].accessor < 0) continue;
    accessors_->readFloats(parts[i].accessor, targets[i], parts[i].rows,
                           "accessor " + std::to_string(parts[i].accessor));
  }
  node.instances.reserve(*count);
  for (std::uint64_t i = 0; i < *count; ++i) {
    const glm::vec4 q = rotations[i];
    const glm::quat rotation = glm::quat(q.w, q.x, q.y, q.z);
    const glm::mat4 translated = glm::translate(glm::mat4(1.0f), translations[i]);
    // Read from right to left: scale first, then rotate, then move. In another order the scale or
    // rotation would act on the offset as well.
    node.instances.push_back(translated * glm::mat4_cast(rotation) *
                             glm::scale(glm::mat4(1.0f), scales[i]));
  }
}

void GlbParser::readScenes(ModelData& model) {
  std::size_t index = 0;
  const std::vector<element> scenes = json::arrayMember(root_, "scenes", "root");
  reserveEntries<SceneData>(scenes.size(), "scenes");
  for (element entry : scenes) {
    const std::string where = numbered("scene", index++);
    const object scene = json::asObject(entry, where);
    SceneData& data = model.scenes.emplace_back();
    data.name = json::stringMember(scene, "name", where);
    for (element node : json::arrayMember(scene, "nodes", where)) {
      // Checked here so that checkDrawnParts() can follow scene nodes without testing them again.
      data.nodes.push_back(json::asIndex(node, model.nodes.size(), where, "nodes"));
    }
  }
  model.defaultScene = json::indexMember(root_, "scene", model.scenes.size(), "root");
  // A file with scenes but no choice shows its first one. Without any scene, defaultScene stays
  // negative.
  if (model.defaultScene < 0 && !model.scenes.empty()) model.defaultScene = 0;
}

// Before any geometry is decoded: the parts are counted from the meshes' primitive lists along
// the nodes the main scene builds.
void GlbParser::checkDrawnParts(const ModelData& model) const {
  const std::vector<element> meshes = json::arrayMember(root_, "meshes", "root");
  std::vector<std::uint64_t> parts(meshes.size(), 0);
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    object mesh;
    element primitives;
    // A malformed mesh counts as zero parts and raises no error here; this pass only measures the
    // cost.
    if (meshes[i].get_object().get(mesh) == simdjson::SUCCESS &&
        mesh["primitives"].get(primitives) == simdjson::SUCCESS && primitives.is_array()) {
      parts[i] = primitives.get_array().size();
    }
  }
  std::uint64_t drawn = 0;
  // Follows the nodes the main scene builds, not the mesh list, so a mesh counts once per use and
  // an unused one not at all. A mesh of 3 primitives on 2'000 nodes counts as 6'000, above the
  // default limit of 5'000.
  for (const NodeToBuild& built :
       mainSceneBuildOrder(model.scenes, model.defaultScene, model.nodes)) {
    const int mesh = model.nodes[built.node].mesh;
    if (mesh >= 0 && static_cast<std::size_t>(mesh) < parts.size())
      drawn += parts[static_cast<std::size_t>(mesh)];
  }
  if (drawn > budget_.limits().maxDrawnParts) {
    fail("the main scene draws " + std::to_string(drawn) + " mesh parts, more than the limit of " +
         std::to_string(budget_.limits().maxDrawnParts));
  }
}

void GlbParser::readMeshes(ModelData& model) {
  std::size_t index = 0;
  const std::vector<element> meshes = json::arrayMember(root_, "meshes", "root");
  reserveEntries<MeshData>(meshes.size(), "meshes");
  model.meshes.reserve(meshes.size());
  for (element entry : meshes) {
    checkStop();
    const std::string where = numbered("mesh", index++);
    const object mesh = json::asObject(entry, where);
    MeshData& data = model.meshes.emplace_back();
    data.name = json::stringMember(mesh, "name", where);
    for (element weight : json::arrayMember(mesh, "weights", where)) {
      data.weights.push_back(static_cast<float>(json::asNumber(weight, where, "weights")));
    }
    std::size_t primitiveIndex = 0;
    const std::vector<element> primitives = json::arrayMember(mesh, "primitives", where);
    reserveEntries<PrimitiveData>(primitives.size(), where);
    for (element primitive : primitives) {
      checkStop();
      // Tells readVariantMappings() which primitive its mappings belong to, so both must be set
      // before readPrimitive(). `index` has already moved on to the next mesh, hence the minus
      // one.
      meshIndex_ = index - 1;
      primitiveIndex_ = primitiveIndex;
      const std::string at = where + " primitive " + std::to_string(primitiveIndex++);
      data.primitives.push_back(readPrimitive(json::asObject(primitive, at), at));
    }
  }
  // The mappings gathered over all primitives leave the parser here, so reading the geometry a
  // second time would start from a moved-from list.
  model.variantMappings = std::move(variantMappings_);
}

namespace {

// A decoded Draco value as the attribute's element type: joint indices must be whole numbers
// that fit.
template <class V>
V narrow(float value, const std::string& where) {
  if constexpr (std::is_same_v<V, float>) {
    return value;
  } else {
    // Must come before the cast, since converting a float outside the integer's range is undefined
    // in C++. The negated form turns NaN away as well.
    if (!(value >= 0.0f && value <= 65535.0f)) fail(where + ": joint index out of range");
    return static_cast<V>(value);
  }
}

// Where one primitive's attributes come from: its accessors, or a Draco payload.
class AttributeSource {
 public:
  // `displacements`: the attributes of a morph target, where an accessor without data (zeros)
  // changes nothing and is left out rather than allocated.
  AttributeSource(const AccessorReader& accessors, object attributes,
                  std::optional<object> dracoAttributes, const DracoPrimitive* draco,
                  std::uint64_t vertexCount, DecodeBudget& budget, bool displacements = false)
      : accessors_(accessors),
        attributes_(attributes),
        dracoAttributes_(dracoAttributes),
        draco_(draco),
        vertexCount_(vertexCount),
        budget_(budget),
        displacements_(displacements) {}

  // Reads attribute `name` into `out` when the primitive has it; `allowed` lists the accepted
  // component counts (COLOR_0 may be VEC3 or VEC4, filled up from `fill`).
  template <class T>
  void read(std::string_view name, std::vector<T>& out, std::initializer_list<int> allowed,
            const std::string& where, T fill = T{}) {
    // The components one output element holds, which is the spacing of the values written; the
    // file's accessor may have fewer.
    constexpr int kComponents = sizeof(T) / sizeof(typename T::value_type);
    const std::string at = where + " " + std::string(name);
    // The payload is asked first. An attribute it does not list falls through to the accessor path
    // below, so a primitive can mix compressed and plain attributes.
    if (draco_ != nullptr && dracoAttributes_) {
      if (const auto id = json::integerMember(*dracoAttributes_, name, at)) {
        // Draco ids are 32-bit, so a larger number would be cut down to some other attribute's id
        // by the cast further on.
        if (*id < 0 || *id > 0xFFFFFFFFll) fail(at + ": Draco attribute id out of range");
        allocate(out, fill, at);
        // The primitive's accessor, when it names one, says whether integers are normalised.
        bool normalized = false;
        // The accessor serves only for its flag here; its count is not consulted, because
        // vertexCount_ comes from the payload.
        if (const std::optional<element> described = json::member(attributes_, name)) {
          normalized = accessors_.at(json::asIndex(*described, accessors_.size(), at)).normalized;
        }
        // allocate() leaves `out` empty for no vertices, and &out[0][0] below needs an element.
        if (vertexCount_ == 0) return;
        if constexpr (std::is_same_v<typename T::value_type, float>) {
          draco_->readFloats(static_cast<std::uint32_t>(*id), &out[0][0], kComponents, normalized,
                             at);
        } else {
          // Integer attributes pass through a scratch list of floats, because readFloats()
          // delivers nothing else. For 1'000 vertices of four components it takes 1'000 * 4 * 4 =
          // 16'000 bytes, reserved now and given back once the values are copied.
          const std::uint64_t valueBytes = checkedMul(vertexCount_, kComponents * 4, at);
          budget_.reserveBytes(valueBytes, at);
          std::vector<float> values(vertexCount_ * kComponents);
          // Preset with `fill`, since readFloats() leaves components the payload lacks untouched.
          // The float path gets the same effect from allocate().
          for (std::uint64_t i = 0; i < vertexCount_; ++i) {
            for (int c = 0; c < kComponents; ++c)
              values[i * kComponents + c] = static_cast<float>(fill[c]);
          }
          draco_->readFloats(static_cast<std::uint32_t>(*id), values.data(), kComponents,
                             normalized, at);
          for (std::uint64_t i = 0; i < vertexCount_; ++i) {
            for (int c = 0; c < kComponents; ++c) {
              out[i][c] = narrow<typename T::value_type>(values[i * kComponents + c], at);
            }
          }
          budget_.releaseBytes(valueBytes);
        }
        return;
      }
    }
    const std::optional<element> found = json::member(attributes_, name);
    if (!found) return;
    const int accessor = json::asIndex(*found, accessors_.size(), at);
    const Accessor& info = accessors_.at(accessor);
    if (info.columns != 1 ||
        std::find(allowed.begin(), allowed.end(), info.rows) == allowed.end()) {
      fail(at + ": accessor " + std::to_string(accessor) + " has the wrong type " + info.type);
    }
    // Every attribute must describe the same vertices: a shorter one would leave some without
    // data, a longer one would overrun `out`.
    if (info.count != vertexCount_) {
      fail(at + ": accessor " + std::to_string(accessor) + " has " + std::to_string(info.count) +
           " elements, POSITION has " + std::to_string(vertexCount_));
    }
    const std::string accessorWhere = "accessor " + std::to_string(accessor);
    // Done before allocate(), so the element count is known to be backed by data before memory is
    // taken for it.
    accessors_.checkRange(accessor, accessorWhere);
    if (displacements_ && info.view < 0 && !info.sparse) return;  // all zeros: no displacement
    allocate(out, fill, at);
    if (vertexCount_ == 0) return;
    if constexpr (std::is_same_v<typename T::value_type, float>) {
      accessors_.readFloats(accessor, &out[0][0], kComponents, accessorWhere);
    } else {
      const std::uint64_t valueBytes = checkedMul(vertexCount_, kComponents * 4, at);
      budget_.reserveBytes(valueBytes, at);
      std::vector<std::uint32_t> values(vertexCount_ * kComponents);
      accessors_.readUints(accessor, values.data(), kComponents, accessorWhere);
      for (std::uint64_t i = 0; i < vertexCount_; ++i) {
        for (int c = 0; c < kComponents; ++c) {
          const std::uint32_t value = values[i * kComponents + c];
          // Refused rather than cut down: after a narrowing cast a large index would silently
          // point at a different joint.
          if (value > 0xFFFF) fail(at + ": joint index " + std::to_string(value) + " too large");
          out[i][c] = static_cast<typename T::value_type>(value);
        }
      }
      budget_.releaseBytes(valueBytes);
    }
  }

 private:
  // Reserves from the budget first and allocates second, so a refused size costs no memory. Each
  // element starts as `fill`, which is how a VEC3 colour comes by its alpha of 1.
  template <class T>
  void allocate(std::vector<T>& out, T fill, const std::string& where) {
    if (vertexCount_ == 0) return;
    budget_.reserveBytes(checkedMul(vertexCount_, sizeof(T), where), where);
    out.assign(vertexCount_, fill);
  }

  // The readers and the budget are borrowed, not owned; a source is meant to live only within one
  // readPrimitive() call.
  const AccessorReader& accessors_;
  object attributes_;
  std::optional<object> dracoAttributes_;
  const DracoPrimitive* draco_;
  std::uint64_t vertexCount_;
  DecodeBudget& budget_;
  bool displacements_;
};

}  // namespace

// Settles the vertex count first, then reads attributes, morph targets and indices against it.
// Indices are checked before they are rearranged for drawing, so a bad one is reported as the file
// wrote it. Work shared between primitives, such as a decoded Draco payload, stays in the parser.
PrimitiveData GlbParser::readPrimitive(object primitive, const std::string& where) {
  PrimitiveData data;
  const std::int64_t modeNumber =
      json::integerMember(primitive, "mode", where).value_or(static_cast<int>(FileMode::Triangles));
  // The range test makes the cast to FileMode below valid; a missing mode means triangles.
  if (modeNumber < 0 || modeNumber > 6) {
    fail(where + ": mode " + std::to_string(modeNumber) + " is not a glTF primitive mode");
  }
  const FileMode mode = static_cast<FileMode>(modeNumber);
  data.mode = drawnMode(mode);
  data.material = json::indexMember(primitive, "material", materialCount_, where);
  const std::optional<object> attributes = json::objectMember(primitive, "attributes", where);
  if (!attributes) fail(where + ": attributes are missing");

  const DracoPrimitive* draco = nullptr;
  std::optional<object> dracoAttributes;
  const std::optional<object> compressed =
      extension(primitive, "KHR_draco_mesh_compression", where);
  if (compressed) {
    dracoAttributes =
        json::objectMember(*compressed, "attributes", where + " KHR_draco_mesh_compression");
  }
  // Read before the early return below, so a primitive without positions still contributes its
  // mappings.
  if (const auto variants = extension(primitive, "KHR_materials_variants", where)) {
    readVariantMappings(*variants, where + " KHR_materials_variants");
  }
  // A primitive without positions has nothing to draw. It stays, empty, so that the mesh's
  // other primitives keep their material slots, and nothing more of it is read.
  if (!json::member(*attributes, "POSITION") &&
      !(dracoAttributes && json::member(*dracoAttributes, "POSITION"))) {
    return data;
  }
  if (compressed) {
    const std::string at = where + " KHR_draco_mesh_compression";
    const int view = json::indexMember(*compressed, "bufferView", data_->viewCount(), at);
    if (view < 0) fail(at + ": bufferView is missing");
    // The mode also decides how the payload is decoded, as a mesh or as a point cloud; strips and
    // fans have no counterpart here.
    if (mode != FileMode::Triangles && mode != FileMode::Points) {
      fail(at + ": only triangles and points can be Draco compressed");
    }
    draco = &dracoOf(view, mode == FileMode::Triangles, at);
  }

  // The payload's own point count wins over what the accessors declare. Attributes that stay
  // uncompressed must then match that number.
  std::uint64_t vertexCount = 0;
  if (draco) {
    vertexCount = draco->pointCount();
  } else {
    const std::optional<element> position = json::member(*attributes, "POSITION");
    if (!position) fail(where + ": no POSITION attribute");
    vertexCount =
        accessors_->at(json::asIndex(*position, accessors_->size(), where, "POSITION")).count;
  }
  // Charged before the first array is allocated, so a huge declared count fails here. Morph
  // targets share these vertices and do not count again.
  budget_.reserveVertices(vertexCount, where);

  AttributeSource source(*accessors_, *attributes, dracoAttributes, draco, vertexCount, budget_);
  source.read("POSITION", data.positions, {3}, where);
  // From here on, positions and vertexCount agree, which the index check relies on when it
  // compares against vertexCount alone.
  if (data.positions.size() != vertexCount) fail(where + ": no POSITION attribute");
  source.read("NORMAL", data.normals, {3}, where);
  source.read("TANGENT", data.tangents, {4}, where);
  source.read("TEXCOORD_0", data.texCoords0, {2}, where);
  source.read("TEXCOORD_1", data.texCoords1, {2}, where);
  // Opaque white fills what the file leaves out: a VEC3 colour (0.2, 0.4, 0.6) is stored as (0.2,
  // 0.4, 0.6, 1).
  source.read("COLOR_0", data.colors0, {3, 4}, where, glm::vec4(1.0f));
  source.read("JOINTS_0", data.joints0, {4}, where);
  source.read("WEIGHTS_0", data.weights0, {4}, where);

  std::size_t targetIndex = 0;
  const std::vector<element> targets = json::arrayMember(primitive, "targets", where);
  reserveEntries<MorphTargetData>(targets.size(), where);
  for (element target : targets) {
    checkStop();
    const std::string at = where + " target " + std::to_string(targetIndex++);
    // Targets are read from accessors only, without a payload. Their tangents have three
    // components, not four, since a displacement carries no handedness.
    AttributeSource targetSource(*accessors_, json::asObject(target, at), std::nullopt, nullptr,
                                 vertexCount, budget_, true);
    MorphTargetData& morph = data.targets.emplace_back();
    targetSource.read("POSITION", morph.positions, {3}, at);
    targetSource.read("NORMAL", morph.normals, {3}, at);
    targetSource.read("TANGENT", morph.tangents, {3}, at);
  }

  const std::string indicesWhere = where + " indices";
  const int indices = json::indexMember(primitive, "indices", accessors_->size(), where);
  // For compressed triangles the faces in the payload are the indices, and the `indices` accessor
  // is not read. Compressed points take one of the branches below.
  if (draco && mode == FileMode::Triangles) {
    budget_.reserveIndices(draco->indexCount(), indicesWhere);
    budget_.reserveBytes(draco->indexCount() * 4, indicesWhere);
    data.indices.resize(draco->indexCount());
    draco->readIndices(data.indices.data(), indicesWhere);
  } else if (indices >= 0) {
    const Accessor& accessor = accessors_->at(indices);
    if (accessor.type != "SCALAR") fail(indicesWhere + ": accessor is not SCALAR");
    accessors_->checkRange(indices, "accessor " + std::to_string(indices));
    budget_.reserveIndices(accessor.count, indicesWhere);
    budget_.reserveBytes(checkedMul(accessor.count, 4, indicesWhere), indicesWhere);
    data.indices.resize(accessor.count);
    accessors_->readUints(indices, data.indices.data(), 1, "accessor " + std::to_string(indices));
    // Without this check a bad index would reach past the vertex arrays when the mesh is drawn.
    checkIndices(data.indices, vertexCount, indicesWhere);
  } else {
    // Without indices, the vertices are used in order: five vertices give 0, 1, 2, 3, 4. Every
    // primitive is indexed after this, so nothing later needs a second case.
    budget_.reserveIndices(vertexCount, indicesWhere);
    budget_.reserveBytes(vertexCount * 4, indicesWhere);
    data.indices.resize(vertexCount);
    for (std::uint64_t i = 0; i < vertexCount; ++i)
      data.indices[i] = static_cast<std::uint32_t>(i);
  }
  // Takes the file's mode, not data.mode, because the order of the indices still follows the file
  // at this point.
  toList(mode, data.indices);
  // The box covers all positions, including vertices no index refers to, and does not take morph
  // targets into account.
  computeBounds(data.positions, data);
  return data;
}

void GlbParser::readVariantMappings(object variants, const std::string& where) {
  std::size_t index = 0;
  for (element entry : json::arrayMember(variants, "mappings", where)) {
    const std::string at = where + " mapping " + std::to_string(index++);
    const object mapping = json::asObject(entry, at);
    // Reserved for each mapping as it is met, so a long list of mappings cannot grow outside the
    // budget.
    budget_.reserveBytes(sizeof(VariantMapping), at);
    VariantMapping& data = variantMappings_.emplace_back();
    data.mesh = static_cast<int>(meshIndex_);
    data.primitive = static_cast<int>(primitiveIndex_);
    data.material = json::indexMember(mapping, "material", materialCount_, at);
    // A mapping exists to name a material; without one there would be nothing to switch to.
    if (data.material < 0) fail(at + ": material is missing");
    for (element variant : json::arrayMember(mapping, "variants", at)) {
      // Checked against the variants the file declares at its root, which readLightsAndVariants()
      // has counted.
      data.variants.push_back(json::asIndex(variant, variantCount_, at, "variants"));
    }
  }
}

void GlbParser::readSkins(ModelData& model) {
  std::size_t index = 0;
  const std::vector<element> skins = json::arrayMember(root_, "skins", "root");
  reserveEntries<SkinData>(skins.size(), "skins");
  for (element entry : skins) {
    checkStop();
    const std::string where = numbered("skin", index++);
    const object skin = json::asObject(entry, where);
    SkinData& data = model.skins.emplace_back();
    data.name = json::stringMember(skin, "name", where);
    data.skeleton = json::indexMember(skin, "skeleton", model.nodes.size(), where);
    const std::vector<element> joints = json::arrayMember(skin, "joints", where);
    // Each joint takes its index and its inverse bind matrix.
    reserveEntries<int>(joints.size(), where);
    reserveEntries<glm::mat4>(joints.size(), where);
    data.joints.reserve(joints.size());
    for (element joint : joints) {
      // Joints are nodes, so this relies on readDescription() having filled model.nodes.
      data.joints.push_back(json::asIndex(joint, model.nodes.size(), where, "joints"));
    }
    // Sized to the joints and set to identity first, so a skin without an accessor is complete and
    // both lists match in length from the start.
    data.inverseBindMatrices.assign(data.joints.size(), glm::mat4(1.0f));
    const int matrices = json::indexMember(skin, "inverseBindMatrices", accessors_->size(), where);
    if (matrices < 0) continue;
    const Accessor& accessor = accessors_->at(matrices);
    // More matrices than joints are accepted, fewer are not: 20 joints with 24 matrices pass, 20
    // joints with 16 fail, as four joints would be left without one.
    if (accessor.type != "MAT4" || accessor.count < data.joints.size()) {
      fail(where + ": inverseBindMatrices must be MAT4 with one per joint");
    }
    accessors_->checkRange(matrices, "accessor " + std::to_string(matrices));
    // A skin without joints has no element 0, whose address is taken below.
    if (data.joints.empty()) continue;
    // Only the joints' matrices are read; an accessor may declare more than there are joints.
    accessors_->readFloats(matrices, &data.inverseBindMatrices[0][0][0], 16,
                           "accessor " + std::to_string(matrices), data.joints.size());
  }
}

// Decodes a view at its first use and returns the same result to every later primitive that names
// it. The parser keeps ownership, so the reference holds while the parser lives.
const DracoPrimitive& GlbParser::dracoOf(int view, bool triangles, const std::string& where) {
  // The mode is part of the key, because the same bytes decoded as a mesh and as a point cloud are
  // different objects. The new slot is empty until the decoding below succeeds.
  std::unique_ptr<DracoPrimitive>& decoded = draco_[{view, triangles}];
  if (!decoded) {
    decoded = std::make_unique<DracoPrimitive>(data_->view(view, where).bytes, triangles, where);
    // Charged once per decoded payload, however many primitives read from it; the arrays each
    // primitive copies out are reserved separately.
    budget_.reserveBytes(decoded->decodedBytes(), where);
  }
  return *decoded;
}

}  // namespace habitaro::gltf
