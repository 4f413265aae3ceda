// Compressed geometry written with the libraries' own encoders must read back as the plain
// geometry it came from.

#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#include <meshoptimizer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/gltf/glb_loader.h"
#include "support/glb_writer.h"

namespace habitaro::gltf {
namespace {

using habitaro::testing::GlbWriter;

// A quad of two triangles, corners in the file's order.
const std::vector<glm::vec3> kCorners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// Both triangles share the diagonal from corner 0 to corner 2, so four corners serve six indices
// and a decoder that mixes up shared points shows up in the comparison.
const std::vector<std::uint32_t> kQuad{0, 1, 2, 0, 2, 3};

using Triangle = std::array<std::array<float, 3>, 3>;

// Triangles as position triples, rotated to start at their smallest corner (winding kept) and
// sorted: equal for two meshes that draw the same thing whatever their point order.
std::vector<Triangle> trianglesOf(const PrimitiveData& primitive) {
  std::vector<Triangle> triangles;
  // Written as i + 2 < size, so an empty list gives no triangles and a trailing group of one or
  // two indices is skipped without reading past the end.
  for (std::size_t i = 0; i + 2 < primitive.indices.size(); i += 3) {
    Triangle t;
    for (int k = 0; k < 3; ++k) {
      // at() throws on an index beyond the positions, which fails the test instead of reading
      // stray memory.
      const glm::vec3 p = primitive.positions.at(primitive.indices[i + k]);
      t[k] = {p.x, p.y, p.z};
    }
    // Turning keeps the cyclic order, which sorting the three corners would lose. For example
    // (1,1,0), (0,1,0), (0,0,0) has its smallest corner last and becomes (0,0,0), (1,1,0),
    // (0,1,0), the same as the quad's second triangle.
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    triangles.push_back(t);
  }
  // Face order may differ between two meshes that draw the same thing, so it is taken out of the
  // comparison too.
  std::sort(triangles.begin(), triangles.end());
  return triangles;
}

PrimitiveData plainQuad() {
  PrimitiveData primitive;
  primitive.positions = kCorners;
  primitive.indices = kQuad;
  return primitive;
}

TEST(GlbCompression, DecodesMeshoptViewsInAFallbackBuffer) {
  // The bound is the worst-case size. The encoder returns the number of bytes it wrote and the
  // vector is then cut to that, so no slack ends up in the view.
  std::vector<std::uint8_t> vertices(meshopt_encodeVertexBufferBound(kCorners.size(), 12));
  vertices.resize(meshopt_encodeVertexBuffer(vertices.data(), vertices.size(), kCorners.data(),
                                             kCorners.size(), 12));
  std::vector<std::uint8_t> indices(meshopt_encodeIndexBufferBound(kQuad.size(), kCorners.size()));
  indices.resize(
      meshopt_encodeIndexBuffer(indices.data(), indices.size(), kQuad.data(), kQuad.size()));

  // These two views hold the encoded bytes and become views 0 and 1. The accessors don't refer to
  // them; they go through the views that compressedView adds.
  GlbWriter writer;
  const int vertexData = writer.addView(vertices);
  const int indexData = writer.addView(indices);
  auto& json = writer.json();
  const auto compressedView = [&](int source, std::size_t stride, std::size_t count,
                                  const char* mode) {
    // This reference is good until push_back, which may move the array's elements. The offsets are
    // copied out of it while the argument is built, and it isn't used afterwards. Both keys must
    // exist, since reading an absent key through a const json is undefined.
    const auto& data = json["bufferViews"][source];
    // The view itself describes the decoded data, 12 * 4 = 48 bytes or 4 * 6 = 24, in buffer 1,
    // while the extension inside it gives the encoded bytes in buffer 0. A loader that ignored the
    // extension would look for data in a buffer that has none.
    json["bufferViews"].push_back({{"buffer", 1},
                                   {"byteLength", stride * count},
                                   {"extensions",
                                    {{"EXT_meshopt_compression",
                                      {{"buffer", 0},
                                       {"byteOffset", data["byteOffset"]},
                                       {"byteLength", data["byteLength"]},
                                       {"byteStride", stride},
                                       {"count", count},
                                       {"mode", mode}}}}}});
    return static_cast<int>(json["bufferViews"].size()) - 1;
  };
  const int positions =
      writer.addAccessor(compressedView(vertexData, 12, 4, "ATTRIBUTES"), 5126, "VEC3", 4);
  const int quad =
      writer.addAccessor(compressedView(indexData, 4, 6, "TRIANGLES"), 5125, "SCALAR", 6);
  writer.addMesh({{"attributes", {{"POSITION", positions}}}, {"indices", quad}});
  json["extensionsUsed"] = {"EXT_meshopt_compression"};
  json["extensionsRequired"] = {"EXT_meshopt_compression"};
  // A fallback buffer with no bytes of its own, where the views claim to be.
  json["buffers"][1] = {{"byteLength", 1000},
                        {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}};
  // Assigning element 1 of a JSON array fills an absent element before it with null, so buffer 0
  // is set to an object explicitly.
  json["buffers"][0] = nlohmann::json::object();
  const Result<ModelData> model = parseGlb(writer.glb());
  ASSERT_TRUE(model.ok()) << model.error();
  // The vertex codec is lossless and the order of points is kept, so plain equality is right here,
  // unlike in the Draco test.
  EXPECT_EQ(model->meshes[0].primitives[0].positions, kCorners);
  EXPECT_EQ(model->meshes[0].primitives[0].indices, kQuad);
}

TEST(GlbCompression, DecodesDracoPrimitivesWithTheirAttributes) {
  draco::TriangleSoupMeshBuilder builder;
  // The builder takes corner values face by face, six in total, and Finalize merges equal ones,
  // which brings them back to the quad's four points.
  builder.Start(2);
  const int position =
      builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
  const int uv = builder.AddAttribute(draco::GeometryAttribute::TEX_COORD, 2, draco::DT_FLOAT32);
  for (int face = 0; face < 2; ++face) {
    std::array<glm::vec3, 3> p;
    std::array<glm::vec2, 3> t;
    for (int k = 0; k < 3; ++k) {
      p[k] = kCorners[kQuad[face * 3 + k]];
      // The texture coordinate repeats x and y of its position. Whatever order the decoded points
      // come in, each one can then be checked against itself.
      t[k] = glm::vec2(p[k]);
    }
    builder.SetAttributeValuesForFace(position, draco::FaceIndex(face), &p[0], &p[1], &p[2]);
    builder.SetAttributeValuesForFace(uv, draco::FaceIndex(face), &t[0], &t[1], &t[2]);
  }
  const std::unique_ptr<draco::Mesh> mesh = builder.Finalize();
  ASSERT_NE(mesh, nullptr);
  draco::Encoder encoder;
  draco::EncoderBuffer encoded;
  // No quantization is set on the encoder, so the floats survive unchanged and the checks below
  // can use exact equality.
  ASSERT_TRUE(encoder.EncodeMeshToBuffer(*mesh, &encoded).ok());

  GlbWriter writer;
  const std::vector<std::uint8_t> bytes(encoded.data(), encoded.data() + encoded.size());
  const int view = writer.addView(bytes);
  // The accessors describe the decoded data and have no view of their own.
  const int positions = writer.addAccessor(-1, 5126, "VEC3", 4);
  const int uvs = writer.addAccessor(-1, 5126, "VEC2", 4);
  // The extension refers to attributes by Draco's unique id, so the ids are taken from the mesh
  // and not assumed to be 0 and 1.
  writer.addMesh({{"attributes", {{"POSITION", positions}, {"TEXCOORD_0", uvs}}},
                  {"indices", writer.addAccessor(-1, 5125, "SCALAR", 6)},
                  {"extensions",
                   {{"KHR_draco_mesh_compression",
                     {{"bufferView", view},
                      {"attributes",
                       {{"POSITION", mesh->attribute(position)->unique_id()},
                        {"TEXCOORD_0", mesh->attribute(uv)->unique_id()}}}}}}}});
  writer.json()["extensionsRequired"] = {"KHR_draco_mesh_compression"};
  const Result<ModelData> model = parseGlb(writer.glb());
  ASSERT_TRUE(model.ok()) << model.error();
  const PrimitiveData& primitive = model->meshes[0].primitives[0];
  // The encoder is free to renumber points and reorder faces, so positions and indices are
  // compared as a normalised set of triangles.
  EXPECT_EQ(trianglesOf(primitive), trianglesOf(plainQuad()));
  // Must hold before the loop, which uses one index for both arrays.
  ASSERT_EQ(primitive.texCoords0.size(), primitive.positions.size());
  for (std::size_t i = 0; i < primitive.positions.size(); ++i) {
    EXPECT_EQ(primitive.texCoords0[i], glm::vec2(primitive.positions[i]));
  }
}

}  // namespace
}  // namespace habitaro::gltf
