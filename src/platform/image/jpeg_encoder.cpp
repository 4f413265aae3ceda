// JPEG encoding through libjpeg's own interface, which (unlike TurboJPEG's) can place restart
// markers. The markers cost a few bytes each and let a decoder split the picture into strips that
// decode on their own, which is what makes reading large cache files fast.

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "platform/image/jpeg_layout.h"
#include "platform/image/picture_codec.h"
#include "platform/image/picture_formats.h"

namespace habitaro {
namespace {

// From this quality up the colour planes stay at full resolution: halving them would undo what
// the high quality was asked for.
constexpr int kFullChromaQuality = 90;

// libjpeg reports fatal errors through error_exit, which must not return; the only way back into
// our code is a longjmp to the setjmp below. Nothing with a destructor lives between the two.
struct ErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

// One row of `picture` laid over `backdrop` into `flat` (width * 4 bytes): each pixel is its
// colour where it is opaque, the backdrop where it is clear, and the blend of the two between.
void flattenRow(const std::uint8_t* row, int width, const Rgb8& backdrop, std::uint8_t* flat) {
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* in = row + static_cast<std::size_t>(x) * 4;
    std::uint8_t* out = flat + static_cast<std::size_t>(x) * 4;
    const unsigned alpha = in[3];
    const unsigned rest = 255 - alpha;
    out[0] = static_cast<std::uint8_t>((in[0] * alpha + backdrop.r * rest + 127) / 255);
    out[1] = static_cast<std::uint8_t>((in[1] * alpha + backdrop.g * rest + 127) / 255);
    out[2] = static_cast<std::uint8_t>((in[2] * alpha + backdrop.b * rest + 127) / 255);
    out[3] = 255;
  }
}

// Kept apart from encodeJpeg so that the longjmp crosses only plain C data. With a backdrop,
// `flat` holds one row.
bool compress(const Texture& picture, int quality, const Rgb8* backdrop, std::uint8_t* flat,
              unsigned char** output, unsigned long* outputSize) {
  jpeg_compress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jumpBack;
  errors.manager.output_message = ignoreMessage;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, output, outputSize);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  const int chromaFactor = quality >= kFullChromaQuality ? 1 : 2;
  info.comp_info[0].h_samp_factor = chromaFactor;
  info.comp_info[0].v_samp_factor = chromaFactor;
  for (int component = 1; component < info.num_components; ++component) {
    info.comp_info[component].h_samp_factor = 1;
    info.comp_info[component].v_samp_factor = 1;
  }
  info.dct_method = JDCT_ISLOW;
  info.restart_in_rows = jpeg_layout::kRestartMcuRows;
  jpeg_start_compress(&info, TRUE);
  // The texture's rows run bottom to top; the file stores them top first.
  const auto rowBytes = static_cast<std::size_t>(picture.width) * 4;
  while (info.next_scanline < info.image_height) {
    const std::size_t textureRow =
        static_cast<std::size_t>(picture.height) - 1 - info.next_scanline;
    const std::uint8_t* pixels = picture.rgba.data() + textureRow * rowBytes;
    if (backdrop) {
      flattenRow(pixels, picture.width, *backdrop, flat);
      pixels = flat;
    }
    JSAMPROW row = const_cast<JSAMPROW>(pixels);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> encodeJpeg(const Texture& picture, int quality,
                                     std::optional<Rgb8> backdrop) {
  if (!picture_formats::isWholeTexture(picture)) return {};
  quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
  std::vector<std::uint8_t> flat(backdrop ? static_cast<std::size_t>(picture.width) * 4 : 0);
  unsigned char* output = nullptr;
  unsigned long outputSize = 0;
  const bool written = compress(picture, quality, backdrop ? &*backdrop : nullptr, flat.data(),
                                &output, &outputSize);
  std::vector<std::uint8_t> file;
  if (written && output != nullptr) file.assign(output, output + outputSize);
  std::free(output);  // jpeg_mem_dest allocates with malloc
  return file;
}

}  // namespace habitaro
