// Broken files, each refused with a message that says what is wrong: none may crash, read outside
// the file or allocate what it merely claims.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/gltf/glb_loader.h"
#include "support/glb_writer.h"

namespace habitaro::gltf {
namespace {

using habitaro::testing::GlbWriter;
using nlohmann::json;

// A valid indexed triangle the cases break: accessor 0 positions, 1 indices (unsigned int).
GlbWriter triangle() {
  GlbWriter writer;
  // A single empty material makes index 0 valid and index 3 out of range, and gives the material
  // cases a materials[0] to hang a faulty member on.
  writer.json()["materials"] = {json::object()};
  // A braced list is evaluated left to right, so addFloats runs before addIndices and the numbers
  // in the messages hold: view 0 is 3 positions of 12 bytes at 0..36, view 1 is 3 indices of 4
  // bytes at 36..48, and the buffer has 48 bytes. A change to this mesh shifts the offsets, sizes
  // and accessor numbers the cases expect.
  writer.addMesh(
      {{"attributes",
        {{"POSITION", writer.addFloats(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}}},
       {"indices", writer.addIndices({0, 1, 2})},
       {"material", 0}});
  return writer;
}

// A 32-byte file: the header, one chunk header and blanks.
std::vector<std::uint8_t> containerWith(std::uint32_t version, std::uint32_t length,
                                        std::uint32_t chunkLength, std::uint32_t chunkType) {
  // The five words take 20 bytes, which leaves 12 for the chunk body: a chunkLength of 12 fits the
  // 32 bytes exactly, while 3000 overruns them. The words are copied in host byte order, which is
  // what GLB uses on a little-endian machine.
  const std::uint32_t words[] = {0x46546C67, version, length, chunkLength, chunkType};
  std::vector<std::uint8_t> file(32, ' ');
  std::memcpy(file.data(), words, sizeof(words));
  return file;
}

struct BrokenCase {
  const char* name;
  // Called in the test's loop, so a file is built when its case runs and not while the table is
  // initialised.
  std::function<std::vector<std::uint8_t>()> file;
  // Looked for as a substring of the error, so a case can pin just the part that matters and leave
  // out the text around it.
  const char* message;
  // Stays at the defaults except in the last two cases, which leave the triangle unedited and
  // tighten one limit: 40 bytes against its 48 bytes of geometry, and 2 indices against its 3.
  LoadLimits limits = {};
};

std::function<std::vector<std::uint8_t>()> edited(std::function<void(GlbWriter&)> edit) {
  // The closure holds its own copy of the edit, because the lambda passed in the table is a
  // temporary that is gone by the time the file is built. Starting from a new triangle on each
  // call keeps one case's damage out of the next.
  return [edit] {
    GlbWriter writer = triangle();
    // The edit runs before glb(), so the views and accessors it adds are part of the file. The
    // first accessor an edit adds is number 2, which is why messages about added attributes name
    // accessor 2 or 3.
    edit(writer);
    return writer.glb();
  };
}

const BrokenCase kCases[] = {
    {"not a GLB",
     [] {
       return std::vector<std::uint8_t>{'{', '}'};
     },
     "not a GLB file"},
    {"glTF 1.0 binary", [] { return containerWith(1, 32, 12, 0); },
     "glTF 1.0 binary (version 1) is not supported"},
    {"header longer than the file", [] { return containerWith(2, 4096, 12, 0x4E4F534A); },
     "GLB header length 4096 exceeds the file's 32 bytes"},
    {"JSON chunk longer than the file", [] { return containerWith(2, 32, 3000, 0x4E4F534A); },
     "GLB chunk 0 (type 0x4e4f534a) of 3000 bytes overruns the file's 32 bytes"},
    {"first chunk not JSON", [] { return containerWith(2, 32, 12, 0x004E4942); },
     "the first chunk is not JSON"},
    {"JSON syntax", [] { return habitaro::testing::glbOf("{\"asset\": ", {}); }, "JSON chunk:"},
    {"glTF 1.0 JSON", edited([](GlbWriter& w) { w.json()["asset"]["version"] = "1.0"; }),
     "glTF 1.0 is not supported"},
    {"no asset", edited([](GlbWriter& w) { w.json().erase("asset"); }), "asset is missing"},
    {"unknown required extension",
     edited([](GlbWriter& w) { w.json()["extensionsRequired"] = {"EXT_made_up"}; }),
     "required extension EXT_made_up is not supported"},
    {"external buffer read", edited([](GlbWriter& w) {
       // Buffer 1 claims the 36 bytes that view 0 needs and the view is moved to its start, so the
       // range is in order and the URI is what remains to be refused. The refusal is tied to the
       // accessor that reads the buffer, hence the prefix "accessor 0".
       w.json()["buffers"] = {json::object(), {{"byteLength", 36}, {"uri", "../../etc/passwd"}}};
       w.json()["bufferViews"][0]["buffer"] = 1;
       w.json()["bufferViews"][0]["byteOffset"] = 0;
     }),
     "accessor 0: buffer 1: external URI refused"},
    {"buffer without data read", edited([](GlbWriter& w) {
       // The same redirection without a URI. An unread buffer of this kind is accepted by the
       // valid edge files, so the view has to point at it for the file to be refused.
       w.json()["buffers"] = {json::object(), {{"byteLength", 36}}};
       w.json()["bufferViews"][0]["buffer"] = 1;
       w.json()["bufferViews"][0]["byteOffset"] = 0;
     }),
     "accessor 0: buffer 1: no data (no URI and no BIN chunk)"},
    {"buffer longer than the BIN chunk",
     [] {
       GlbWriter w = triangle();
       json document = w.json();
       // Claims 48 + 64 = 112 bytes for a BIN chunk that holds 48. The file is put together by
       // glbOf from this JSON text and the bytes, so the false length stands in it as written
       // here.
       document["buffers"] = {{{"byteLength", w.bin().size() + 64}}};
       return habitaro::testing::glbOf(document.dump(), w.bin());
     },
     "buffer 0: byteLength 112 exceeds its 48 bytes of data"},
    {"view past its buffer",
     edited([](GlbWriter& w) { w.json()["bufferViews"][1]["byteLength"] = 4000; }),
     "buffer view 1: byte range 36..4036 overruns buffer 0 of 48 bytes"},
    {"accessor past its view",
     edited([](GlbWriter& w) { w.json()["accessors"][0]["byteOffset"] = 8; }),
     "accessor 0: byte range 8..44 overruns buffer view 0 of 36 bytes"},
    {"accessor offset that overflows",
     edited([](GlbWriter& w) { w.json()["accessors"][0]["byteOffset"] = 18446744073709551000ull; }),
     "accessor 0"},
    {"negative count", edited([](GlbWriter& w) { w.json()["accessors"][0]["count"] = -1; }),
     "count is negative"},
    {"huge count without a view", edited([](GlbWriter& w) {
       // Without a view, no stored bytes bound the count. 2^40 positions of 12 bytes would take
       // about 13 terabytes, so the vertex limit has to be checked before memory is reserved for
       // them.
       w.json()["accessors"][0].erase("bufferView");
       w.json()["accessors"][0]["count"] = 1ull << 40;
     }),
     "the model has more than 4000000 vertices"},
    {"stride below the element size",
     edited([](GlbWriter& w) { w.json()["bufferViews"][0]["byteStride"] = 8; }),
     "byteStride 8 is smaller than an element (12 bytes)"},
    {"stride out of range",
     edited([](GlbWriter& w) { w.json()["bufferViews"][0]["byteStride"] = 256; }),
     "buffer view 0: byteStride 256 is outside 4..252"},
    {"index past the vertices", edited([](GlbWriter& w) {
       // The new view has the same 12 bytes as the old one, so type, count and range stay right
       // and the fault lies in a value: with 3 vertices the valid indices are 0 to 2.
       w.json()["accessors"][1]["bufferView"] = w.addView(std::vector<std::uint32_t>{0, 1, 7});
     }),
     "mesh 0 primitive 0 indices: index 7 out of range (3 vertices)"},
    {"sparse index past the elements", edited([](GlbWriter& w) {
       // One override, whose index view and 12-byte value view are well formed. Its target,
       // element 3, is one past the last of the 3 positions, the smallest index that must be
       // refused.
       w.json()["accessors"][0]["sparse"] = {
           {"count", 1},
           {"indices",
            {{"bufferView", w.addView(std::vector<std::uint32_t>{3})}, {"componentType", 5125}}},
           {"values", {{"bufferView", w.addView(std::vector<float>{1, 2, 3})}}}};
     }),
     "accessor 0 sparse: index 3 out of range (3 elements)"},
    {"attribute of another length", edited([](GlbWriter& w) {
       // Becomes accessor 2 with two normals for three positions; attributes are read side by side
       // per vertex, so their lengths must agree.
       w.json()["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] =
           w.addFloats(std::vector<glm::vec3>(2));
     }),
     "NORMAL: accessor 2 has 2 elements, POSITION has 3"},
    {"attribute of the wrong type", edited([](GlbWriter& w) {
       w.json()["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = 0;
     }),
     "TEXCOORD_0: accessor 0 has the wrong type VEC3"},
    {"float indices", edited([](GlbWriter& w) {
       // Three floats need 12 of view 0's 36 bytes, so the range is fine and the component type
       // alone is at fault.
       w.json()["meshes"][0]["primitives"][0]["indices"] = w.addAccessor(0, 5126, "SCALAR", 3);
     }),
     "componentType 5126 is not an unsigned integer type"},
    {"unknown mode",
     edited([](GlbWriter& w) { w.json()["meshes"][0]["primitives"][0]["mode"] = 7; }),
     "mode 7 is not a glTF primitive mode"},
    {"unknown component type",
     edited([](GlbWriter& w) { w.json()["accessors"][0]["componentType"] = 5130; }),
     "accessor 0: componentType 5130 is not a glTF component type"},
    {"unknown accessor type",
     edited([](GlbWriter& w) { w.json()["accessors"][0]["type"] = "VEC5"; }),
     "accessor 0: type \"VEC5\" is not a glTF accessor type"},
    {"node cycle", edited([](GlbWriter& w) {
       // Nodes 0 and 1 are each other's child. Each has exactly one parent, so a check for two
       // parents can't find this and the loop itself has to be detected.
       w.json()["nodes"][0]["children"] = {1};
       w.json()["nodes"].push_back({{"children", {0}}});
     }),
     "the hierarchy has a cycle"},
    {"node of two parents", edited([](GlbWriter& w) {
       // Nodes 1 and 2 both claim node 0. There is no cycle here, so this is the counterpart of
       // the case above.
       w.json()["nodes"].push_back({{"children", {0}}});
       w.json()["nodes"].push_back({{"children", {0}}});
     }),
     "node 0: has two parents (nodes 1 and 2)"},
    {"node its own child", edited([](GlbWriter& w) { w.json()["nodes"][0]["children"] = {0}; }),
     "node 0: is its own child"},
    {"child out of range", edited([](GlbWriter& w) { w.json()["nodes"][0]["children"] = {9}; }),
     "node 0 children: index 9 out of range (1 entries)"},
    {"scene node out of range", edited([](GlbWriter& w) { w.json()["scenes"][0]["nodes"] = {4}; }),
     "scene 0 nodes: index 4 out of range"},
    {"material out of range",
     edited([](GlbWriter& w) { w.json()["meshes"][0]["primitives"][0]["material"] = 3; }),
     "mesh 0 primitive 0 material: index 3 out of range (1 entries)"},
    {"texture out of range", edited([](GlbWriter& w) {
       // The file has no textures, so even index 0 is out of range.
       w.json()["materials"][0]["normalTexture"] = {{"index", 0}};
     }),
     "material 0 normalTexture index: index 0 out of range (0 entries)"},
    {"skin joint out of range", edited([](GlbWriter& w) {
       w.json()["skins"] = {{{"joints", {5}}}};
     }),
     "skin 0 joints: index 5 out of range"},
    {"bad alpha mode",
     edited([](GlbWriter& w) { w.json()["materials"][0]["alphaMode"] = "CLEAR"; }),
     "alphaMode \"CLEAR\" is not OPAQUE, MASK or BLEND"},
    {"index of refraction below 1", edited([](GlbWriter& w) {
       // The value 0 is allowed beside those from 1 upwards, so the rule can't be tested with a
       // plain lower bound; 0.5 falls in the gap.
       w.json()["materials"][0]["extensions"] = {{"KHR_materials_ior", {{"ior", 0.5}}}};
     }),
     "material 0 KHR_materials_ior: ior 0.500000 is neither 0 nor at least 1"},
    {"transmission above 1", edited([](GlbWriter& w) {
       // The expected text stops after the opening of the interval, so the rest of the wording is
       // left open.
       w.json()["materials"][0]["extensions"] = {
           {"KHR_materials_transmission", {{"transmissionFactor", 1.5}}}};
     }),
     "material 0 KHR_materials_transmission: transmissionFactor 1.500000 is outside [0"},
    {"attenuation distance of zero", edited([](GlbWriter& w) {
       // Zero is the boundary: the distance must be strictly positive.
       w.json()["materials"][0]["extensions"] = {
           {"KHR_materials_volume", {{"attenuationDistance", 0}}}};
     }),
     "material 0 KHR_materials_volume: attenuationDistance 0.000000 is not positive"},
    {"clearcoat texture out of range", edited([](GlbWriter& w) {
       w.json()["materials"][0]["extensions"] = {
           {"KHR_materials_clearcoat", {{"clearcoatTexture", {{"index", 2}}}}}};
     }),
     "material 0 KHR_materials_clearcoat clearcoatTexture index: index 2 out of range"},
    {"sheen colour of two numbers", edited([](GlbWriter& w) {
       // Two numbers in braces become a JSON array. A list made up solely of pairs that start with
       // a string becomes an object instead, which is how the braces around it are read.
       w.json()["materials"][0]["extensions"] = {
           {"KHR_materials_sheen", {{"sheenColorFactor", {1, 1}}}}};
     }),
     "material 0 KHR_materials_sheen: sheenColorFactor is not an array of 3 numbers"},
    {"bad escape in a data URI read", edited([](GlbWriter& w) {
       // The last escape has one hex digit where two are needed.
       w.json()["buffers"] = {json::object(), {{"byteLength", 2}, {"uri", "data:,ab%4"}}};
       w.json()["bufferViews"][1]["buffer"] = 1;
       w.json()["bufferViews"][1]["byteOffset"] = 0;
       // The index accessor still asks for 12 bytes from a view of 2, so the expected message also
       // shows that the URI is decoded before that range is checked.
       w.json()["bufferViews"][1]["byteLength"] = 2;
     }),
     "buffer 1: data URI is neither valid base64 nor valid URL-encoded text"},
    {"instances of different counts", edited([](GlbWriter& w) {
       // TRANSLATION is added first and becomes accessor 2, SCALE becomes accessor 3. The first
       // has two elements and the second one, so the number of instances is ambiguous.
       w.json()["nodes"][0]["extensions"]["EXT_mesh_gpu_instancing"]["attributes"] = {
           {"TRANSLATION", w.addFloats(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}})},
           {"SCALE", w.addFloats(std::vector<glm::vec3>{{1, 1, 1}})}};
     }),
     "node 0 EXT_mesh_gpu_instancing SCALE: accessor 3 has 1 elements, the other attributes 2"},
    {"instance rotation of the wrong type", edited([](GlbWriter& w) {
       w.json()["nodes"][0]["extensions"]["EXT_mesh_gpu_instancing"]["attributes"] = {
           {"ROTATION", w.addFloats(std::vector<glm::vec3>{{0, 0, 0}})}};
     }),
     "node 0 EXT_mesh_gpu_instancing ROTATION: accessor 2 has the wrong type VEC3"},
    {"variant mapping to a variant the file lacks", edited([](GlbWriter& w) {
       // The extra pair of braces matters: it makes an array holding one object, where two pairs
       // would make the object itself.
       w.json()["extensions"]["KHR_materials_variants"]["variants"] = {{{"name", "Linen"}}};
       // The file declares one variant, number 0, and the mapping names number 1. Its material 0
       // does exist, so the variant is what is wrong.
       w.json()["meshes"][0]["primitives"][0]["extensions"]["KHR_materials_variants"] = {
           {"mappings", {{{"material", 0}, {"variants", {1}}}}}};
     }),
     "mesh 0 primitive 0 KHR_materials_variants mapping 0"},
    {"corrupt Draco payload", edited([](GlbWriter& w) {
       // The payload opens with the letters DRACO and goes on with three bytes that describe no
       // mesh, so the error has to come from decoding.
       w.json()["meshes"][0]["primitives"][0]["extensions"] = {
           {"KHR_draco_mesh_compression",
            {{"bufferView", w.addView(std::vector<std::uint8_t>{'D', 'R', 'A', 'C', 'O', 9, 9, 9})},
             {"attributes", {{"POSITION", 0}}}}}};
     }),
     "KHR_draco_mesh_compression: Draco data is corrupt"},
    {"corrupt meshopt view", edited([](GlbWriter& w) {
       // The sizes agree, 3 elements of 12 bytes making view 0's 36, but the source is the first 8
       // bytes of buffer 0, which are raw position floats and were never encoded.
       w.json()["bufferViews"][0]["extensions"] = {{"EXT_meshopt_compression",
                                                    {{"buffer", 0},
                                                     {"byteLength", 8},
                                                     {"byteStride", 12},
                                                     {"count", 3},
                                                     {"mode", "ATTRIBUTES"}}}};
     }),
     "buffer view 0: meshopt data is corrupt"},
    {"meshopt stride the decoder cannot take", edited([](GlbWriter& w) {
       // The meshopt vertex codec works on strides that are multiples of 4, so 6 has to be turned
       // down before the decoder is called with it.
       w.json()["bufferViews"][0]["extensions"] = {{"EXT_meshopt_compression",
                                                    {{"buffer", 0},
                                                     {"byteLength", 8},
                                                     {"byteStride", 6},
                                                     {"count", 3},
                                                     {"mode", "ATTRIBUTES"}}}};
     }),
     "meshopt attribute stride 6 is invalid"},
    {"over the decoded byte limit", edited([](GlbWriter&) {}),
     "decoded data exceeds the limit of 40 bytes", LoadLimits{.maxDecodedBytes = 40}},
    {"over the index limit", edited([](GlbWriter&) {}), "the model has more than 2 indices",
     LoadLimits{.maxIndices = 2}},
};

TEST(GlbBrokenFiles, AreRefusedWithAMessageThatSaysWhy) {
  // If the unbroken triangle failed to load, the cases below could be refused for a reason of its
  // own, so the test stops here in that event.
  ASSERT_TRUE(parseGlb(triangle().glb()).ok()) << parseGlb(triangle().glb()).error();
  for (const BrokenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> file = c.file();
    const Result<ModelData> model = parseGlb(file, c.limits);
    // A file that loads has no error to compare, so this ends the test at once and the later cases
    // don't run.
    ASSERT_FALSE(model.ok());
    EXPECT_THAT(model.error(), ::testing::HasSubstr(c.message));
    // Every prefix of a broken file is broken too, and must be refused as calmly.
    for (std::size_t cut = 0; cut < file.size(); cut += 7) {
      // The cuts start at an empty file and stay below the full size: a 32-byte file is tried at
      // 0, 7, 14, 21 and 28 bytes. Which message comes back is left open, since it depends on
      // where the cut falls.
      EXPECT_FALSE(parseGlb(std::span(file).first(cut), c.limits).ok());
    }
  }
}

}  // namespace
}  // namespace habitaro::gltf
