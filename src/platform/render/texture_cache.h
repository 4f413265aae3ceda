#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/atlas_pages.h"
#include "platform/render/gl_handle.h"
#include "platform/ui/rect.h"
#include "platform/ui/texture.h"

namespace habitaro {

// Where a picture is on the GPU: a picture coordinate p (0..1 each way, v up) is
// uvOffset + p * uvScale in `texture`, sampled within `bounds`.
struct PictureTexture {
  unsigned texture = 0;  // 0: nothing to show
  glm::vec2 uvOffset{0.0f};
  glm::vec2 uvScale{1.0f};
  Rect bounds{{0.0f, 0.0f}, {1.0f, 1.0f}};
};

// GPU copies of the pictures widgets show. A Texture is uploaded the first time it is drawn and
// kept while the Texture lives; collectGarbage() frees the copies of Textures that died. Pictures
// up to `atlasSide` texels a side go into the shared atlas pages while they have room (so many of
// them share a draw call with the texts around them); larger ones, and those the atlas has no room
// for, get a texture of their own with mipmaps. When the atlas starts afresh (glyphs outgrew its
// pages) its pictures are uploaded again when next drawn.
//
// Textures are treated as immutable once shown (widgets hold them as shared_ptr<const Texture>):
// to show new pixels, make a new Texture. A dead picture's atlas space is reused only when the
// atlas starts afresh.
//
// The textures of their own stay within a budget of GPU bytes (mipmaps counted): past it, those
// not drawn in the last frame go, least recently drawn first, and are uploaded again should they
// be drawn again. What one frame draws is always kept, whatever it costs.
class TextureCache {
 public:
  static constexpr std::size_t kDefaultBudgetBytes = std::size_t{128} << 20;

  TextureCache(AtlasPages& atlas, int atlasSide, std::size_t budgetBytes = kDefaultBudgetBytes);

  // Uploads `texture` (rows bottom to top, as given) on first use and counts that in `uploads`.
  // Nothing to show (texture 0) for no texture, no pixels, a pixel buffer of the wrong size, or a
  // side beyond the GPU's limit.
  PictureTexture textureFor(const std::shared_ptr<const Texture>& texture, int& uploads);
  // Called once a frame before drawing: frees the GPU copies whose Texture is gone, and those over
  // the budget that the last frame did not draw.
  void collectGarbage();
  std::size_t size() const { return entries_.size(); }
  // GPU bytes of the textures of their own.
  std::size_t ownBytes() const { return ownBytes_; }

 private:
  struct Entry {
    std::weak_ptr<const Texture> owner;
    GlTexture own;  // empty when the picture is in the atlas
    PictureTexture where;
    std::uint64_t generation = 0;
    std::size_t bytes = 0;  // of `own`
    std::uint64_t lastDrawn = 0;
  };
  void erase(std::unordered_map<const Texture*, Entry>::iterator entry);

  PictureTexture upload(const Texture& picture, Entry& entry);

  AtlasPages& atlas_;
  int atlasSide_;
  std::unordered_map<const Texture*, Entry> entries_;
  int maxSide_ = 0;
  std::size_t budgetBytes_;
  std::size_t ownBytes_ = 0;
  std::uint64_t frame_ = 1;
};

}  // namespace habitaro
