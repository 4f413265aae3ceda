/*
 * Copies the bound framebuffer into a Texture with straight alpha, and writes a Texture to disk as
 * PNG. GL, encoding and file failures come back as nullopt or false, never as a partly filled
 * picture.
 */
#include "platform/render/framebuffer_readback.h"

#include <GLES3/gl3.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/image/picture_codec.h"

namespace habitaro {

std::optional<Texture> readFramebuffer(int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  // Drains errors left by earlier calls, which would otherwise be blamed on the read below.
  while (glGetError() != GL_NO_ERROR) {
  }
  Texture picture;
  picture.width = width;
  picture.height = height;
  picture.name = "framebuffer";
  picture.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // Rows are packed without gaps, to match the buffer of width * height * 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
  if (glGetError() != GL_NO_ERROR) return std::nullopt;
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    const unsigned alpha = picture.rgba[i + 3];
    // Opaque pixels need no change, and alpha 0 would divide by zero.
    if (alpha == 255 || alpha == 0) continue;
    for (std::size_t c = 0; c < 3; ++c) {
      // Adding half of alpha rounds to nearest: 64 at alpha 128 becomes 16384 / 128 = 128. A
      // colour above its alpha would pass 255, hence the cap.
      const unsigned value = (picture.rgba[i + c] * 255u + alpha / 2) / alpha;
      picture.rgba[i + c] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
    }
  }
  return picture;
}

bool writePngFile(const Texture& picture, const std::filesystem::path& file, std::string* error) {
  // The PNG encoder takes a Texture (rows bottom to top) and writes rows top to bottom itself.
  const std::vector<std::uint8_t> png = encodePng(picture);
  if (png.empty()) {
    if (error) *error = "the picture cannot be encoded as PNG";
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  // Checked after close, so that a failure to flush the last buffered bytes is noticed too.
  if (!out) {
    if (error) *error = "cannot write " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace habitaro
