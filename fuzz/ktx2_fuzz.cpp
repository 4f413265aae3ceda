// KTX2 pictures come inside sellers' models: reading any bytes must give a file within the limits
// or a reason, and transcoding a file that was read must give whole blocks and texels of its size
// or a reason, never a crash or a read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/image/ktx2_reader.h"
#include "platform/image/ktx2_transcode.h"

namespace {

// Small limits keep every run quick; the checks are the same code whatever the limits.
constexpr habitaro::ktx2::Limits kLimits{256, 1 << 20};

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace habitaro;
  std::string error;
  const std::optional<ktx2::File> file = ktx2::read(std::span(data, size), kLimits, error);
  if (!file) {
    require(!error.empty());
    return 0;
  }
  require(file->width > 0 && file->width <= kLimits.maxSide && !file->levels.empty());
  if (const std::optional<CompressedTexture> blocks = ktx2::transcodeToEtc2(*file, error)) {
    require(isWholeCompressedTexture(*blocks));
    require(blocks->levels.size() == file->levels.size() && blocks->width() == file->width &&
            blocks->height() == file->height);
  } else {
    require(!error.empty());
  }
  if (const std::optional<Texture> texels = ktx2::transcodeToRgba(*file, error)) {
    require(isWholeTexture(*texels) && texels->width == file->width &&
            texels->height == file->height);
  } else {
    require(!error.empty());
  }
  return 0;
}
