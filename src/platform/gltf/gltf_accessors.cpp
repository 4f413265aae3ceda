/*
 * Parses the accessor list of a glTF document up front and later copies elements out of the binary
 * views as floats or 32-bit unsigned integers. The constructor turns each JSON entry into an
 * Accessor, failing on malformed ones but storing a fault in those of an unknown kind, which is
 * raised when such an accessor is asked for. A read works out component offsets, locates the
 * range-checked base, then copies the block whole or converts it component by component. Sparse
 * values are laid on top last, so they replace what the view or the zero fill wrote. The reader
 * keeps a pointer to the BinaryData, which must outlive it.
 */
#include "platform/gltf/gltf_accessors.h"

#include "platform/gltf/component_conversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>

namespace habitaro::gltf {
namespace {

using json::dom::object;

// Zero marks an unknown component type. The constructor relies on that to store a fault, so the
// zero does not reach any stride or range computation.
std::uint32_t componentSizeOf(int componentType) {
  switch (componentType) {
    case kByte:
    case kUnsignedByte:
      return 1;
    case kShort:
    case kUnsignedShort:
      return 2;
    case kUnsignedInt:
    case kFloat:
      return 4;
    default:
      return 0;
  }
}

// Vectors count as one column, so VEC3 is 3 x 1 and rows * columns gives the component count for
// every shape. On an unknown name both outputs are left as they were.
bool readShape(std::string_view type, int& rows, int& columns) {
  struct Shape {
    std::string_view name;
    int rows;
    int columns;
  };
  static constexpr std::array<Shape, 7> kShapes{{{"SCALAR", 1, 1},
                                                 {"VEC2", 2, 1},
                                                 {"VEC3", 3, 1},
                                                 {"VEC4", 4, 1},
                                                 {"MAT2", 2, 2},
                                                 {"MAT3", 3, 3},
                                                 {"MAT4", 4, 4}}};
  for (const Shape& shape : kShapes) {
    if (shape.name == type) {
      rows = shape.rows;
      columns = shape.columns;
      return true;
    }
  }
  return false;
}

// Matrix columns start on 4-byte boundaries; vectors are packed.
std::uint32_t columnStride(const Accessor& accessor) {
  const std::uint32_t packed = accessor.componentSize * static_cast<std::uint32_t>(accessor.rows);
  // A MAT3 of bytes has 3 packed bytes per column, and (3 + 3) & ~3 gives 4. With 16-bit
  // components it has 6, and (6 + 3) & ~3 gives 8.
  return accessor.columns == 1 ? packed : (packed + 3) & ~3u;
}

// Only float output honours `normalized`; integer output keeps the raw value. The plain cast meets
// only unsigned sources at run time, because readUints and the sparse index check turn other types
// away, although the signed and float versions are instantiated too.
template <class T, class Out>
Out convert(T value, bool normalized) {
  if constexpr (std::is_same_v<Out, float>) {
    return toFloat(value, normalized);
  } else {
    return static_cast<Out>(value);
  }
}

template <class T, class Out>
void convertElements(const std::uint8_t* base, std::uint64_t stride, std::uint64_t count,
                     const std::uint32_t* offsets, int components, bool normalized, Out* out,
                     int outComponents);

// Tightly packed unsigned scalars (indices) widen in a loop the compiler vectorises.
template <class T, class Out>
bool widenPacked(const std::uint8_t* base, std::uint64_t stride, std::uint64_t count,
                 int components, int outComponents, Out* out) {
  // For other type pairs the body shrinks to `return false`, which sends the caller to its general
  // loop with `out` untouched.
  if constexpr (std::is_unsigned_v<T> && std::is_same_v<Out, std::uint32_t>) {
    if (components != 1 || outComponents != 1 || stride != sizeof(T)) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
      T value;
      // The file's offsets are not checked for alignment, so the value is copied out instead of
      // being read through a cast pointer.
      std::memcpy(&value, base + i * sizeof(T), sizeof(T));
      out[i] = value;
    }
    return true;
  }
  return false;
}

template <class T, class Out>
void convertElements(const std::uint8_t* base, std::uint64_t stride, std::uint64_t count,
                     const std::uint32_t* offsets, int components, bool normalized, Out* out,
                     int outComponents) {
  // The fast path ignores `offsets`. That holds because it takes single components only, and the
  // first offset is 0 in every call.
  if (widenPacked<T>(base, stride, count, components, outComponents, out)) return;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* element = base + i * stride;
    // Output advances by outComponents even when fewer are written: a VEC3 read with outComponents
    // 4 fills out[0..2] and out[4..6] and leaves out[3] alone.
    Out* target = out + i * static_cast<std::uint64_t>(outComponents);
    for (int c = 0; c < components; ++c) {
      T value;
      std::memcpy(&value, element + offsets[c], sizeof(T));
      target[c] = convert<T, Out>(value, normalized);
    }
  }
}

// Turns the run-time component type into a template argument. Anything unlisted is treated as
// float, so callers must have ruled out unknown types first: at() does so for accessors, the
// constructor for sparse indices.
template <class Out>
void convertAny(int componentType, const std::uint8_t* base, std::uint64_t stride,
                std::uint64_t count, const std::uint32_t* offsets, int components, bool normalized,
                Out* out, int outComponents) {
  switch (componentType) {
    case kByte:
      return convertElements<std::int8_t>(base, stride, count, offsets, components, normalized, out,
                                          outComponents);
    case kUnsignedByte:
      return convertElements<std::uint8_t>(base, stride, count, offsets, components, normalized,
                                           out, outComponents);
    case kShort:
      return convertElements<std::int16_t>(base, stride, count, offsets, components, normalized,
                                           out, outComponents);
    case kUnsignedShort:
      return convertElements<std::uint16_t>(base, stride, count, offsets, components, normalized,
                                            out, outComponents);
    case kUnsignedInt:
      return convertElements<std::uint32_t>(base, stride, count, offsets, components, normalized,
                                            out, outComponents);
    default:
      return convertElements<float>(base, stride, count, offsets, components, normalized, out,
                                    outComponents);
  }
}

// The bytes [offset, offset + (count - 1) * stride + elementSize) of a view, checked.
const std::uint8_t* elementRange(std::span<const std::uint8_t> view, std::uint64_t offset,
                                 std::uint64_t stride, std::uint64_t count,
                                 std::uint64_t elementSize, int viewIndex,
                                 const std::string& where) {
  // Leaves before `count - 1` could wrap. The offset goes unchecked here, and the result is null
  // when the view has no bytes.
  if (count == 0) return view.data();
  // The last element needs only its own size, not a full stride: offset 4, stride 16, count 3 and
  // size 12 end at 4 + 32 + 12 = 48, not 52. The checked helpers are used because all these
  // numbers come from the file, and a wrapped end would pass the comparison below.
  const std::uint64_t end = checkedAdd(
      checkedAdd(offset, checkedMul(stride, count - 1, where), where), elementSize, where);
  if (end > view.size()) {
    fail(where + ": byte range " + std::to_string(offset) + ".." + std::to_string(end) +
         " overruns buffer view " + std::to_string(viewIndex) + " of " +
         std::to_string(view.size()) + " bytes");
  }
  return view.data() + offset;
}

}  // namespace

AccessorReader::AccessorReader(object root, const BinaryData& data, DecodeBudget& budget)
    : data_(&data) {
  std::size_t index = 0;
  const std::vector<json::dom::element> entries = json::arrayMember(root, "accessors", "accessors");
  budget.reserveBytes(checkedMul(entries.size(), sizeof(Accessor), "accessors"), "accessors");
  accessors_.reserve(entries.size());
  for (json::dom::element element : entries) {
    const std::string where = "accessor " + std::to_string(index++);
    const object entry = json::asObject(element, where);
    Accessor accessor;
    accessor.view = json::indexMember(entry, "bufferView", data.viewCount(), where);
    accessor.byteOffset = json::sizeMember(entry, "byteOffset", 0, where);
    // A missing componentType becomes 0, which has no size, so it ends as a stored fault and not
    // as an immediate failure.
    accessor.componentType =
        static_cast<int>(json::integerMember(entry, "componentType", where).value_or(0));
    accessor.componentSize = componentSizeOf(accessor.componentType);
    // An accessor nothing reads may be of a kind we do not know; it is refused when read.
    if (accessor.componentSize == 0) {
      accessor.fault = where + ": componentType " + std::to_string(accessor.componentType) +
                       " is not a glTF component type";
      // The entry is stored even though it is unusable, so that later accessors keep the index the
      // JSON gives them.
      accessors_.push_back(std::move(accessor));
      continue;
    }
    accessor.normalized = json::boolMember(entry, "normalized", false, where);
    // Unlike an unknown type, this refuses the file at once, even if nothing reads the accessor.
    // It also means the whole-block copy in read() never skips a normalisation.
    if (accessor.normalized &&
        (accessor.componentType == kFloat || accessor.componentType == kUnsignedInt)) {
      fail(where + ": only byte and short components can be normalized");
    }
    accessor.count = json::requiredSize(entry, "count", where);
    accessor.type = json::stringMember(entry, "type", where);
    if (!readShape(accessor.type, accessor.rows, accessor.columns)) {
      accessor.fault = where + ": type \"" + accessor.type + "\" is not a glTF accessor type";
      accessors_.push_back(std::move(accessor));
      continue;
    }
    // Includes the padding after the last column: a MAT3 of bytes takes 4 * 3 = 12 bytes, not 9.
    accessor.elementSize = columnStride(accessor) * static_cast<std::uint32_t>(accessor.columns);
    if (const std::optional<object> sparse = json::objectMember(entry, "sparse", where)) {
      const std::string sparseWhere = where + " sparse";
      Accessor::Sparse s;
      s.count = json::requiredSize(*sparse, "count", sparseWhere);
      if (s.count > accessor.count) fail(sparseWhere + ": more values than the accessor has");
      const std::optional<object> indices = json::objectMember(*sparse, "indices", sparseWhere);
      const std::optional<object> values = json::objectMember(*sparse, "values", sparseWhere);
      if (!indices || !values) fail(sparseWhere + ": indices or values missing");
      s.indicesView = json::indexMember(*indices, "bufferView", data.viewCount(), sparseWhere);
      s.valuesView = json::indexMember(*values, "bufferView", data.viewCount(), sparseWhere);
      if (s.indicesView < 0 || s.valuesView < 0) fail(sparseWhere + ": bufferView missing");
      s.indicesOffset = json::sizeMember(*indices, "byteOffset", 0, sparseWhere);
      s.valuesOffset = json::sizeMember(*values, "byteOffset", 0, sparseWhere);
      s.indicesType =
          static_cast<int>(json::integerMember(*indices, "componentType", sparseWhere).value_or(0));
      // A missing type arrives here as 0 and is refused as well. The check keeps read() from
      // passing convertAny a type that would fall into its float default.
      if (s.indicesType != kUnsignedByte && s.indicesType != kUnsignedShort &&
          s.indicesType != kUnsignedInt) {
        fail(sparseWhere + ": indices componentType must be an unsigned integer type");
      }
      accessor.sparse = s;
    }
    accessors_.push_back(std::move(accessor));
  }
}

// Null means the accessor has no view, and `stride` is then left unset. With a view the result is
// never null: for an empty one the accessor's own address stands in as a marker, which read() does
// not dereference because it returns early on a count of zero.
const std::uint8_t* AccessorReader::locate(const Accessor& accessor, std::uint64_t& stride,
                                           const std::string& where) const {
  if (accessor.view < 0) return nullptr;
  const BufferView& view = data_->view(accessor.view, where);
  // A view stride of 0 means tightly packed, so elements follow each other at elementSize, column
  // padding included.
  stride = view.stride != 0 ? view.stride : accessor.elementSize;
  if (stride < accessor.elementSize) {
    fail(where + ": byteStride " + std::to_string(stride) + " is smaller than an element (" +
         std::to_string(accessor.elementSize) + " bytes)");
  }
  // Checks accessor.count elements even when the caller wants fewer, so a partial read still
  // refuses a truncated accessor.
  const std::uint8_t* base = elementRange(view.bytes, accessor.byteOffset, stride, accessor.count,
                                          accessor.elementSize, accessor.view, where);
  // A view of zero bytes has no address to read from, yet may hold zero elements.
  return base != nullptr ? base : reinterpret_cast<const std::uint8_t*>(&accessor);
}

// Covers the base view, and passes an accessor without one. The ranges of sparse indices and
// values are checked when read() applies them.
void AccessorReader::checkRange(int index, const std::string& where) const {
  std::uint64_t stride = 0;
  (void)locate(at(index), stride, where);
}

template <class Out>
void AccessorReader::read(int index, Out* out, int outComponents, const std::string& where,
                          std::uint64_t elements) const {
  const Accessor& accessor = at(index);
  // kAllElements is the largest 64-bit value, so by default the minimum is the accessor's own
  // count.
  const std::uint64_t count = std::min(accessor.count, elements);
  // Nothing will be written, but an accessor that overruns its view is still refused.
  if (count == 0) {
    checkRange(index, where);
    return;
  }
  const int components = std::min(accessor.components(), outComponents);
  // Sixteen slots fit the largest shape, MAT4.
  std::array<std::uint32_t, 16> offsets{};
  const std::uint32_t column = columnStride(accessor);
  for (int c = 0; c < components; ++c) {
    // Components are numbered column by column. In a MAT3 of 16-bit values a column takes 8 bytes,
    // so component 4 is column 1, row 1, at 1 * 8 + 1 * 2 = 10.
    offsets[c] = static_cast<std::uint32_t>(c / accessor.rows) * column +
                 static_cast<std::uint32_t>(c % accessor.rows) * accessor.componentSize;
  }
  std::uint64_t stride = 0;
  const std::uint8_t* base = locate(accessor, stride, where);
  if (base == nullptr) {
    // Without a view the elements start as zeros. Only the components this accessor supplies are
    // cleared; the caller's other ones stay.
    for (std::uint64_t i = 0; i < count; ++i) {
      std::fill_n(out + i * static_cast<std::uint64_t>(outComponents), components, Out{});
    }
  } else {
    const bool sameType = std::is_same_v<Out, float> ? accessor.componentType == kFloat
                                                     : accessor.componentType == kUnsignedInt;
    // A block copy is right only if source and output have the same layout: same type, every
    // component wanted, no gap between elements. Columns of 4-byte components never carry padding,
    // so matrices qualify too.
    if (sameType && components == outComponents && components == accessor.components() &&
        stride == accessor.elementSize) {
      std::memcpy(out, base, count * accessor.elementSize);
    } else {
      convertAny(accessor.componentType, base, stride, count, offsets.data(), components,
                 accessor.normalized, out, outComponents);
    }
  }
  if (!accessor.sparse) return;

  const Accessor::Sparse& sparse = *accessor.sparse;
  const std::string sparseWhere = where + " sparse";
  const BufferView& indexView = data_->view(sparse.indicesView, sparseWhere);
  // Sparse indices are read as packed, with their size as the stride; the view's own stride is not
  // consulted.
  const std::uint64_t indexSize = componentSizeOf(sparse.indicesType);
  const std::uint8_t* indexBase =
      elementRange(indexView.bytes, sparse.indicesOffset, indexSize, sparse.count, indexSize,
                   sparse.indicesView, sparseWhere + " indices");
  std::vector<std::uint32_t> targets(sparse.count);
  const std::uint32_t zero = 0;
  convertAny(sparse.indicesType, indexBase, indexSize, sparse.count, &zero, 1, false,
             targets.data(), 1);
  const BufferView& valueView = data_->view(sparse.valuesView, sparseWhere);
  const std::uint8_t* valueBase =
      elementRange(valueView.bytes, sparse.valuesOffset, accessor.elementSize, sparse.count,
                   accessor.elementSize, sparse.valuesView, sparseWhere + " values");
  // Staged with `components` values per entry, not outComponents, so the copy below leaves the
  // caller's extra components alone.
  std::vector<Out> values(sparse.count * static_cast<std::uint64_t>(components));
  convertAny(accessor.componentType, valueBase, accessor.elementSize, sparse.count, offsets.data(),
             components, accessor.normalized, values.data(), components);
  for (std::uint64_t i = 0; i < sparse.count; ++i) {
    const std::uint64_t target = targets[i];
    // Compared with the full count, not the part being read, so a bad index is refused in partial
    // reads too. When reading 10 of 100 elements, index 50 is skipped below while index 100 fails.
    // If an index repeats, the later value wins.
    if (target >= accessor.count) {
      fail(sparseWhere + ": index " + std::to_string(target) + " out of range (" +
           std::to_string(accessor.count) + " elements)");
    }
    if (target >= count) continue;  // beyond what the caller reads
    std::copy_n(values.data() + i * static_cast<std::uint64_t>(components), components,
                out + target * static_cast<std::uint64_t>(outComponents));
  }
}

void AccessorReader::readFloats(int index, float* out, int outComponents, const std::string& where,
                                std::uint64_t elements) const {
  read(index, out, outComponents, where, elements);
}

void AccessorReader::readUints(int index, std::uint32_t* out, int outComponents,
                               const std::string& where) const {
  // Checked before reading so that negative or fractional values never reach the plain cast in
  // convert().
  const int type = at(index).componentType;
  if (type != kUnsignedByte && type != kUnsignedShort && type != kUnsignedInt) {
    fail(where + ": componentType " + std::to_string(type) + " is not an unsigned integer type");
  }
  read(index, out, outComponents, where, kAllElements);
}

}  // namespace habitaro::gltf
