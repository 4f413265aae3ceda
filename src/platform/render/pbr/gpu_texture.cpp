/*
 * Moves a material's picture into a GL texture a band at a time, within a byte budget. The
 * constructor only checks the picture and notes its size; upload() is then called again until it
 * returns true, and makes the storage when the first rows are granted. Plain pixels and compressed
 * blocks take separate paths that share the sampler settings and the count of rows done. The
 * destructor hands the name and the bytes back to the shared garbage, which deletes the texture
 * later.
 */
#include "platform/render/pbr/gpu_texture.h"

#include <algorithm>
#include <bit>

namespace habitaro {

namespace {

// A value that is no GLES filter, such as 0, yields the fallback, so glTexParameteri never gets an
// invalid enum.
GLint filterOr(int given, GLint fallback) {
  switch (given) {
    case GL_NEAREST:
    case GL_LINEAR:
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_LINEAR_MIPMAP_NEAREST:
    case GL_NEAREST_MIPMAP_LINEAR:
    case GL_LINEAR_MIPMAP_LINEAR:
      return given;
    default:
      return fallback;
  }
}

GLint wrapOr(int given) {
  switch (given) {
    case GL_CLAMP_TO_EDGE:
    case GL_MIRRORED_REPEAT:
      return given;
    default:
      return GL_REPEAT;
  }
}

// What `levels` mipmap levels of RGBA8 below a picture of this size take.
std::size_t mipmappedBytes(int width, int height, int levels) {
  // A 4x2 picture with 3 levels takes 32 + 8 + 4 = 44 bytes; the clamp to 1 keeps the shorter side
  // from vanishing.
  std::size_t total = 0;
  for (int level = 0; level < levels; ++level) {
    total += static_cast<std::size_t>(std::max(width >> level, 1)) *
             static_cast<std::size_t>(std::max(height >> level, 1)) * 4;
  }
  return total;
}

// Without mipmap levels a mipmapped minifying filter would leave the texture incomplete.
GLint withoutMipmaps(GLint filter) {
  // Only the filter within a level survives: GL_NEAREST_MIPMAP_LINEAR blends between levels but
  // takes the nearest texel in each, so it becomes GL_NEAREST.
  return filter == GL_NEAREST || filter == GL_NEAREST_MIPMAP_NEAREST ||
                 filter == GL_NEAREST_MIPMAP_LINEAR
             ? GL_NEAREST
             : GL_LINEAR;
}

// Storage and block uploads both take their format from here, since GL rejects blocks whose format
// differs from the texture's.
GLenum compressedFormat(BlockFormat format, bool srgb) {
  if (format == BlockFormat::Etc2Rgba) {
    return srgb ? GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC : GL_COMPRESSED_RGBA8_ETC2_EAC;
  }
  return srgb ? GL_COMPRESSED_SRGB8_ETC2 : GL_COMPRESSED_RGB8_ETC2;
}

}  // namespace

GpuTexture::GpuTexture(const MaterialTexture& texture, GpuGarbageLink garbage)
    : garbage_(std::move(garbage)) {
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  if (const CompressedTexture* blocks = texture.compressed.get()) {
    compressed_ = true;
    invalid_ = !isWholeCompressedTexture(*blocks) || blocks->width() > maxSide ||
               blocks->height() > maxSide;
    width_ = blocks->width();
    height_ = blocks->height();
    return;
  }
  const Texture* picture = texture.picture.get();
  invalid_ = !picture || !isWholeTexture(*picture) || picture->width > maxSide ||
             picture->height > maxSide;
  if (invalid_) return;
  width_ = picture->width;
  height_ = picture->height;
}

// The storage is made when the first band goes up, not before: pictures waiting their turn have
// only their CPU copy, so a model's pictures never hold both copies at once but for the one going
// up.
void GpuTexture::allocate(const MaterialTexture& texture) {
  // The chain runs down to 1x1: a longer side of 300 needs 9 levels (300, 150, 75, 37, 18, 9, 4,
  // 2, 1).
  const int levels = std::bit_width(static_cast<unsigned>(std::max(width_, height_)));
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexStorage2D(GL_TEXTURE_2D, levels, texture.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, width_, height_);
  bytes_ = mipmappedBytes(width_, height_, levels);
  if (const std::shared_ptr<GpuGarbage> tally = garbage_.lock()) tally->textureBytes += bytes_;
  setSampling(texture, true);
}

void GpuTexture::allocateCompressed(const MaterialTexture& texture) {
  const CompressedTexture& blocks = *texture.compressed;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(blocks.levels.size()),
                 compressedFormat(blocks.format, texture.srgb), width_, height_);
  bytes_ = blocks.bytes();
  if (const std::shared_ptr<GpuGarbage> tally = garbage_.lock()) tally->textureBytes += bytes_;
  setSampling(texture, blocks.levels.size() > 1);
}

void GpuTexture::setSampling(const MaterialTexture& texture, bool mipmaps) {
  const GLint mag = filterOr(texture.magFilter, GL_LINEAR);
  // GL has no mipmapped magnifying filters, so any that filterOr lets through becomes linear.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag == GL_NEAREST ? GL_NEAREST : GL_LINEAR);
  const GLint min = filterOr(texture.minFilter, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? min : withoutMipmaps(min));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapOr(texture.wrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapOr(texture.wrapT));
}

bool GpuTexture::uploadCompressed(const MaterialTexture& texture, UploadBudget& budget) {
  const CompressedTexture& blocks = *texture.compressed;
  const std::size_t blockSize = blockBytes(blocks.format);
  while (levelsDone_ < static_cast<int>(blocks.levels.size())) {
    const CompressedLevel& level = blocks.levels[static_cast<std::size_t>(levelsDone_)];
    // Blocks cover 4x4 texels, so sizes round up: a level 10 texels high has 3 block rows, the
    // last holding only 2 texel rows.
    const int blockRows = (level.height + 3) / 4;
    const std::size_t rowBytes = static_cast<std::size_t>((level.width + 3) / 4) * blockSize;
    const std::size_t granted =
        budget.grant(static_cast<std::size_t>(blockRows - rowsDone_) * rowBytes, rowBytes);
    const int rows = static_cast<int>(granted / rowBytes);
    if (rows == 0) return false;
    if (texture_ == 0) allocateCompressed(texture);
    glBindTexture(GL_TEXTURE_2D, texture_);
    const int top = rowsDone_ * 4;
    // The height is in texels and must stop at the level's edge: for that last block row, top is 8
    // and min(4, 10 - 8) gives 2.
    glCompressedTexSubImage2D(GL_TEXTURE_2D, levelsDone_, 0, top, level.width,
                              std::min(rows * 4, level.height - top),
                              compressedFormat(blocks.format, texture.srgb),
                              static_cast<GLsizei>(static_cast<std::size_t>(rows) * rowBytes),
                              level.blocks.data() + static_cast<std::size_t>(rowsDone_) * rowBytes);
    rowsDone_ += rows;
    // A level cut short waits for the next call; a finished one lets the loop ask the budget for
    // the next level at once.
    if (rowsDone_ < blockRows) return false;
    rowsDone_ = 0;
    ++levelsDone_;
  }
  ready_ = true;
  if (texture.compressed.use_count() == 1) texture.compressed.reset();
  return true;
}

GpuTexture::~GpuTexture() {
  const std::shared_ptr<GpuGarbage> garbage = garbage_.lock();
  if (!garbage) return;
  // bytes_ is still 0 when no storage was made, so the tally stays balanced.
  garbage->textureBytes -= bytes_;
  if (texture_) garbage->textures.push_back(texture_);
}

bool GpuTexture::upload(const MaterialTexture& texture, UploadBudget& budget) {
  // Returning here keeps a finished texture from reading a picture that may have been let go; an
  // invalid one returns false every time.
  if (ready_ || invalid_) return ready_;
  if (texture.compressed) return uploadCompressed(texture, budget);
  const Texture& picture = *texture.picture;
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
  const std::size_t granted =
      budget.grant(static_cast<std::size_t>(height_ - rowsDone_) * rowBytes, rowBytes);
  const int rows = static_cast<int>(granted / rowBytes);
  if (rows == 0) return false;
  if (texture_ == 0) allocate(texture);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Unpack settings belong to the context, so other code may have changed them; these say that the
  // rows follow each other without gaps.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rowsDone_, width_, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                  picture.rgba.data() + static_cast<std::size_t>(rowsDone_) * rowBytes);
  rowsDone_ += rows;
  if (rowsDone_ < height_) return false;
  glGenerateMipmap(GL_TEXTURE_2D);
  ready_ = true;
  // The pixels live on in the GPU copy; the CPU copy goes unless someone else still holds it.
  if (texture.picture.use_count() == 1) texture.picture.reset();
  return true;
}

}  // namespace habitaro
