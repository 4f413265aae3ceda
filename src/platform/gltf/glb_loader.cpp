#include "platform/gltf/glb_loader.h"

#include "platform/gltf/glb_parser.h"
#include "platform/gltf/picture_decoding.h"

namespace habitaro::gltf {

Result<ModelData> parseGlb(std::span<const std::uint8_t> bytes, const LoadLimits& limits,
                           const LoadControl& control) {
  try {
    GlbParser parser(bytes, limits, control);
    ModelData model;
    parser.readDescription(model);
    parser.readGeometry(model);
    return model;
  } catch (const GltfFault& fault) {
    return Error{fault.message};
  }
}

void decodeTextures(ModelData& model, const LoadLimits& limits, unsigned threads,
                    const LoadControl& control) {
  decodeImages(model.images, limits, threads, control);
}

Result<ModelData> loadGlb(std::span<const std::uint8_t> bytes, const LoadLimits& limits,
                          unsigned threads, const LoadControl& control) {
  try {
    GlbParser parser(bytes, limits, control);
    ModelData model;
    parser.readDescription(model);
    // The pictures decode on workers while this thread builds the geometry, then this thread
    // joins in. Each has an allowance of its own, so neither waits for the other's count; the two
    // write different members of the model.
    decodeImages(model.images, limits, threads, control, [&] { parser.readGeometry(model); });
    return model;
  } catch (const GltfFault& fault) {
    return Error{fault.message};
  }
}

}  // namespace habitaro::gltf
