/*
 * Checks a mesh, lays its arrays out as sections of a vertex and an index buffer, then copies them
 * in slices. The constructor reserves the storage, and upload() resumes at section_ and
 * sectionDone_ on each call until the budget gives nothing or all sections are done. finish() then
 * records the layout in the vertex array and sets ready_. The destructor hands the GL names to the
 * garbage list instead of deleting them.
 */
#include "platform/render/pbr/gpu_mesh.h"

#include <algorithm>

namespace habitaro {

namespace {

// Floats per vertex, indexed by attribute location.
constexpr int kComponents[6] = {3, 3, 4, 2, 2, 4};

std::size_t attributeCount(const Mesh& mesh, int attribute) {
  switch (attribute) {
    case 0:
      return mesh.positions.size();
    case 1:
      return mesh.normals.size();
    case 2:
      return mesh.tangents.size();
    case 3:
      return mesh.texCoords0.size();
    case 4:
      return mesh.texCoords1.size();
    default:
      return mesh.colors.size();
  }
}

bool subMeshesFit(const Mesh& mesh, std::size_t elements) {
  return std::all_of(mesh.subMeshes.begin(), mesh.subMeshes.end(), [&](const Mesh::SubMesh& sub) {
    // Summed in 64 bits, because 4294967295 + 2 in 32 bits would wrap to 1 and pass.
    return std::uint64_t{sub.firstIndex} + sub.indexCount <= elements;
  });
}

}  // namespace

const void* GpuMesh::sectionData(const Mesh& mesh, int attribute) {
  switch (attribute) {
    case -1:
      return mesh.indices.data();
    case 0:
      return mesh.positions.data();
    case 1:
      return mesh.normals.data();
    case 2:
      return mesh.tangents.data();
    case 3:
      return mesh.texCoords0.data();
    case 4:
      return mesh.texCoords1.data();
    default:
      return mesh.colors.data();
  }
}

GpuMesh::GpuMesh(const Mesh& mesh, GpuGarbageLink garbage) : garbage_(std::move(garbage)) {
  const std::size_t vertices = mesh.positions.size();
  invalid_ = mesh.cpuDataReleased() || vertices == 0;
  for (int attribute = 0; attribute < 6 && !invalid_; ++attribute) {
    const std::size_t count = attributeCount(mesh, attribute);
    if (count != 0 && count != vertices) invalid_ = true;
  }
  indexed_ = !mesh.indices.empty();
  if (!invalid_ && indexed_) {
    // An index past the last vertex would make a draw read outside the vertex buffer.
    invalid_ = std::any_of(mesh.indices.begin(), mesh.indices.end(),
                           [&](std::uint32_t index) { return index >= vertices; });
  }
  if (!invalid_) invalid_ = !subMeshesFit(mesh, indexed_ ? mesh.indices.size() : vertices);
  if (invalid_) return;

  std::size_t offset = 0;
  for (int attribute = 0; attribute < 6; ++attribute) {
    const std::size_t count = attributeCount(mesh, attribute);
    has_[attribute] = count != 0;
    if (!has_[attribute]) continue;
    // Each component is a 4-byte float. With 100 vertices holding positions, normals and
    // texCoords0, the sections start at 0, 1200 and 2400, and the last ends at 3200.
    const std::size_t size = count * static_cast<std::size_t>(kComponents[attribute]) * 4;
    sections_.push_back({GL_ARRAY_BUFFER, offset, size, attribute, kComponents[attribute]});
    offset += size;
  }
  const std::size_t vertexBytes = offset;
  if (indexed_) {
    sections_.push_back({GL_ELEMENT_ARRAY_BUFFER, 0, mesh.indices.size() * 4, -1, 1});
  }
  totalBytes_ = vertexBytes + (indexed_ ? mesh.indices.size() * 4 : 0);
  if (const std::shared_ptr<GpuGarbage> tally = garbage_.lock()) tally->meshBytes += totalBytes_;

  glGenVertexArrays(1, &vertexArray_);
  glGenBuffers(1, &vertices_);
  // The element buffer binding belongs to the bound vertex array, so binding the index buffer
  // below would otherwise change whichever one was bound before.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), nullptr, GL_STATIC_DRAW);
  if (indexed_) {
    glGenBuffers(1, &indices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 4), nullptr,
                 GL_STATIC_DRAW);
  }
}

GpuMesh::~GpuMesh() {
  const std::shared_ptr<GpuGarbage> garbage = garbage_.lock();
  if (!garbage) return;
  // An invalid mesh has 0 bytes and no names, so nothing changes for it.
  garbage->meshBytes -= totalBytes_;
  if (vertexArray_) garbage->vertexArrays.push_back(vertexArray_);
  if (vertices_) garbage->buffers.push_back(vertices_);
  if (indices_) garbage->buffers.push_back(indices_);
}

// Pass the same mesh with unchanged arrays each time, since the section sizes were measured in the
// constructor.
bool GpuMesh::upload(const Mesh& mesh, UploadBudget& budget) {
  if (ready_ || invalid_) return ready_;
  glBindVertexArray(0);
  while (section_ < sections_.size()) {
    const Section& section = sections_[section_];
    const std::size_t granted = budget.grant(section.size - sectionDone_, 64 * 1024);
    if (granted == 0) return false;
    glBindBuffer(section.buffer, section.buffer == GL_ARRAY_BUFFER ? vertices_ : indices_);
    const auto* bytes = static_cast<const std::uint8_t*>(sectionData(mesh, section.attribute));
    glBufferSubData(section.buffer, static_cast<GLintptr>(section.offset + sectionDone_),
                    static_cast<GLsizeiptr>(granted), bytes + sectionDone_);
    // If 65536 bytes of a 100000-byte section are granted, the next turn starts there and asks for
    // the remaining 34464.
    sectionDone_ += granted;
    if (sectionDone_ == section.size) {
      ++section_;
      sectionDone_ = 0;
    }
  }
  finish();
  return true;
}

void GpuMesh::finish() {
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  for (const Section& section : sections_) {
    if (section.attribute < 0) continue;
    const auto location = static_cast<GLuint>(section.attribute);
    glEnableVertexAttribArray(location);
    // The pointer takes the bound GL_ARRAY_BUFFER with it; stride 0 means tightly packed.
    glVertexAttribPointer(location, section.components, GL_FLOAT, GL_FALSE, 0,
                          reinterpret_cast<const void*>(section.offset));
  }
  // Bound while the vertex array is, so a draw finds the indices by binding the vertex array
  // alone.
  if (indexed_) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  glBindVertexArray(0);
  ready_ = true;
}

}  // namespace habitaro
