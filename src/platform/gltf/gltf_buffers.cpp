/*
 * Resolves a glTF document's buffers and buffer views to byte spans, decoding data URIs and
 * meshopt-compressed views on the way. The constructor builds a temporary Buffer for each JSON
 * entry, then cuts the views out of them. Bytes decoded here live in owned_, while views of the
 * BIN chunk point into the caller's memory, which must outlive this object. Trouble with a
 * buffer's bytes travels as a fault string from buffer to plain view and is raised when that view
 * is requested; a view range beyond the declared length fails at once.
 */
#include "platform/gltf/gltf_buffers.h"

#include <meshoptimizer.h>

#include "platform/gltf/data_uri.h"

namespace habitaro::gltf {
namespace {

using json::dom::object;

// `length` is the declared byteLength and bounds the views even when there are no bytes. The span
// may be longer than that; if it is shorter, the buffer gets a fault.
struct Buffer {
  std::span<const std::uint8_t> bytes;
  std::uint64_t length = 0;
  // False for a meshopt fallback buffer, which legitimately has no bytes.
  bool hasData = true;
  // Why the buffer's bytes cannot be read; a fault only once a view of it is read.
  std::string fault;
};

bool isMeshoptFallback(object buffer, const std::string& where) {
  const std::optional<object> extensions = json::objectMember(buffer, "extensions", where);
  if (!extensions) return false;
  const std::optional<object> meshopt =
      json::objectMember(*extensions, "EXT_meshopt_compression", where);
  return meshopt && json::boolMember(*meshopt, "fallback", false, where);
}

// Decodes one EXT_meshopt_compression view into `out`, checking what the decoder would assert.
std::vector<std::uint8_t> decodeMeshopt(object extension, const std::vector<Buffer>& buffers,
                                        DecodeBudget& budget, const std::string& where) {
  const int bufferIndex = json::indexMember(extension, "buffer", buffers.size(), where);
  if (bufferIndex < 0) fail(where + ": meshopt buffer is missing");
  const Buffer& buffer = buffers[bufferIndex];
  // The source bytes are needed now, so a fault that plain views would only carry along refuses
  // the file here.
  if (!buffer.fault.empty()) fail(where + ": " + buffer.fault);
  if (!buffer.hasData) fail(where + ": meshopt data lies in a buffer without bytes");
  const std::uint64_t offset = json::sizeMember(extension, "byteOffset", 0, where);
  const std::uint64_t length = json::requiredSize(extension, "byteLength", where);
  // Checking the declared length is enough: a buffer that has data and no fault holds at least
  // that many bytes.
  if (checkedAdd(offset, length, where) > buffer.length) {
    fail(where + ": meshopt byte range overruns buffer " + std::to_string(bufferIndex));
  }
  const std::uint64_t stride = json::requiredSize(extension, "byteStride", where);
  const std::uint64_t count = json::requiredSize(extension, "count", where);
  const std::string mode = json::stringMember(extension, "mode", where);
  const std::string filter = json::stringMember(extension, "filter", where);
  const std::uint64_t size = checkedMul(stride, count, where);
  // Counted before `out` is allocated, since a tiny compressed view can declare a huge stride *
  // count.
  budget.reserveBytes(size, where);
  const unsigned char* source = buffer.bytes.data() + offset;
  std::vector<std::uint8_t> out(size);
  int status = -1;
  if (mode == "ATTRIBUTES") {
    if (stride == 0 || stride > 256 || stride % 4 != 0) {
      fail(where + ": meshopt attribute stride " + std::to_string(stride) + " is invalid");
    }
    status = meshopt_decodeVertexBuffer(out.data(), count, stride, source, length);
    // Filters rewrite the decoded bytes in place, so they run only after a successful decode.
    if (status == 0 && filter == "OCTAHEDRAL") {
      // The two strides correspond to four 8-bit or four 16-bit components per element.
      if (stride != 4 && stride != 8) fail(where + ": octahedral filter needs a stride of 4 or 8");
      meshopt_decodeFilterOct(out.data(), count, stride);
    } else if (status == 0 && filter == "QUATERNION") {
      if (stride != 8) fail(where + ": quaternion filter needs a stride of 8");
      meshopt_decodeFilterQuat(out.data(), count, stride);
    } else if (status == 0 && filter == "EXPONENTIAL") {
      // Works on 32-bit words; the multiple-of-4 stride check above already covers that.
      meshopt_decodeFilterExp(out.data(), count, stride);
    } else if (!filter.empty() && filter != "NONE") {
      fail(where + ": unknown meshopt filter \"" + filter + "\"");
    }
  } else if (mode == "TRIANGLES" || mode == "INDICES") {
    if (stride != 2 && stride != 4) fail(where + ": meshopt index stride must be 2 or 4");
    if (mode == "TRIANGLES") {
      // The triangle codec emits whole triangles; an index sequence has no such limit.
      if (count % 3 != 0) fail(where + ": meshopt triangle count is not a multiple of 3");
      status = meshopt_decodeIndexBuffer(out.data(), count, stride, source, length);
    } else {
      status = meshopt_decodeIndexSequence(out.data(), count, stride, source, length);
    }
  } else {
    fail(where + ": unknown meshopt mode \"" + mode + "\"");
  }
  if (status != 0) fail(where + ": meshopt data is corrupt");
  return out;
}

}  // namespace

BinaryData::BinaryData(object root, std::optional<std::span<const std::uint8_t>> bin,
                       DecodeBudget& budget) {
  std::vector<Buffer> buffers;
  std::size_t index = 0;
  for (json::dom::element element : json::arrayMember(root, "buffers", "buffers")) {
    const std::string where = "buffer " + std::to_string(index);
    const object entry = json::asObject(element, where);
    Buffer buffer;
    buffer.length = json::requiredSize(entry, "byteLength", where);
    const std::optional<std::string_view> uri = json::optionalString(entry, "uri", where);
    // A buffer the model does not read may be a placeholder: what is wrong with its bytes only
    // refuses the file once a view of it is read.
    if (uri) {
      std::optional<DataUri> data = decodeDataUri(*uri);
      // Tested ahead of the decode result so that an external reference gets its own message, not
      // the one for malformed data.
      if (!isDataUri(*uri)) {
        buffer.fault = where + ": external URI refused (a GLB is read from its own bytes alone)";
      } else if (!data) {
        buffer.fault = where + ": data URI is neither valid base64 nor valid URL-encoded text";
      } else {
        budget.reserveBytes(data->bytes.size(), where);
        // Each decoded block has its own heap storage, so spans into it stay valid while owned_
        // grows.
        owned_.push_back(std::make_shared<std::vector<std::uint8_t>>(std::move(data->bytes)));
        buffer.bytes = *owned_.back();
      }
    } else if (index == 0 && bin) {
      // Only the first buffer, and only without a URI, may take the BIN chunk.
      buffer.bytes = *bin;
    } else if (isMeshoptFallback(entry, where)) {
      buffer.hasData = false;
    } else {
      buffer.fault = where + ": no data (no URI and no BIN chunk)";
    }
    // Extra bytes are accepted because a BIN chunk is padded to 4 bytes: a byteLength of 10
    // arrives as 12.
    if (buffer.fault.empty() && buffer.hasData && buffer.bytes.size() < buffer.length) {
      buffer.fault = where + ": byteLength " + std::to_string(buffer.length) + " exceeds its " +
                     std::to_string(buffer.bytes.size()) + " bytes of data";
    }
    buffers.push_back(buffer);
    ++index;
  }

  index = 0;
  const std::vector<json::dom::element> viewEntries =
      json::arrayMember(root, "bufferViews", "bufferViews");
  budget.reserveBytes(checkedMul(viewEntries.size(), sizeof(BufferView), "bufferViews"),
                      "bufferViews");
  views_.reserve(viewEntries.size());
  for (json::dom::element element : viewEntries) {
    const std::string where = "buffer view " + std::to_string(index);
    const object entry = json::asObject(element, where);
    const int bufferIndex = json::indexMember(entry, "buffer", buffers.size(), where);
    if (bufferIndex < 0) fail(where + ": buffer is missing");
    const Buffer& buffer = buffers[bufferIndex];
    const std::uint64_t offset = json::sizeMember(entry, "byteOffset", 0, where);
    const std::uint64_t length = json::requiredSize(entry, "byteLength", where);
    // Applies to faulty and fallback buffers as well, since it needs only the declared length.
    if (checkedAdd(offset, length, where) > buffer.length) {
      fail(where + ": byte range " + std::to_string(offset) + ".." +
           std::to_string(offset + length) + " overruns buffer " + std::to_string(bufferIndex) +
           " of " + std::to_string(buffer.length) + " bytes");
    }
    BufferView view;
    const std::uint64_t stride = json::sizeMember(entry, "byteStride", 0, where);
    // Zero, given or by default, means no stride was set, and readers then use the element size.
    if (stride != 0 && (stride < 4 || stride > 252)) {
      fail(where + ": byteStride " + std::to_string(stride) + " is outside 4..252");
    }
    view.stride = static_cast<std::uint32_t>(stride);
    const std::optional<object> extensions = json::objectMember(entry, "extensions", where);
    const std::optional<object> meshopt =
        extensions ? json::objectMember(*extensions, "EXT_meshopt_compression", where)
                   : std::nullopt;
    // The bytes come from the buffer the extension names, so a fault in the view's own buffer does
    // not matter here. Decoding happens now, whether or not the view is ever read.
    if (meshopt) {
      owned_.push_back(std::make_shared<std::vector<std::uint8_t>>(
          decodeMeshopt(*meshopt, buffers, budget, where)));
      view.bytes = *owned_.back();
      // A view that gives no stride takes that of the decoded data: 0 here and 8 in the extension
      // gives 8.
      if (view.stride == 0) {
        view.stride =
            static_cast<std::uint32_t>(json::sizeMember(*meshopt, "byteStride", 0, where));
      }
    } else if (!buffer.fault.empty()) {
      view.hasData = false;
      view.fault = buffer.fault;
    } else if (buffer.hasData) {
      // In range, because offset + length was checked against the declared length, which the bytes
      // are known to cover.
      view.bytes = buffer.bytes.subspan(offset, length);
    } else {
      view.hasData = false;
    }
    views_.push_back(view);
    ++index;
  }
}

// An index outside the list, including a negative one, which turns huge in the cast, makes at()
// throw std::out_of_range. The fault is tested first because a faulty view also has hasData false,
// and its own text says more.
const BufferView& BinaryData::view(int index, const std::string& where) const {
  const BufferView& found = views_.at(static_cast<std::size_t>(index));
  if (!found.fault.empty()) fail(where + ": " + found.fault);
  if (!found.hasData) fail(where + ": buffer view " + std::to_string(index) + " has no data");
  return found;
}

}  // namespace habitaro::gltf
