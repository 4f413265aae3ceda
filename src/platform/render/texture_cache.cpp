#include "platform/render/texture_cache.h"

#include <algorithm>

namespace habitaro {

TextureCache::TextureCache(AtlasPages& atlas, int atlasSide)
    : atlas_(atlas), atlasSide_(std::min(atlasSide, atlas.maxEntrySide())) {}

PictureTexture TextureCache::textureFor(const std::shared_ptr<const Texture>& texture,
                                        int& uploads) {
  if (!texture) return {};
  auto found = entries_.find(texture.get());
  // A dead Texture's address can be reused by a new one: the entry only counts when its owner is
  // this very object (and, for atlas entries, the atlas still holds it).
  if (found != entries_.end()) {
    const Entry& entry = found->second;
    const bool same = !entry.owner.owner_before(texture) && !texture.owner_before(entry.owner);
    if (same && (entry.own || entry.generation == atlas_.generation())) return entry.where;
    entries_.erase(found);
  }

  if (maxSide_ == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide_);
  const Texture& picture = *texture;
  if (!isWholeTexture(picture) || picture.width > maxSide_ || picture.height > maxSide_) return {};
  Entry entry;
  entry.owner = texture;
  entry.generation = atlas_.generation();
  entry.where = upload(picture, entry);
  ++uploads;
  return entries_.emplace(texture.get(), std::move(entry)).first->second.where;
}

PictureTexture TextureCache::upload(const Texture& picture, Entry& entry) {
  PictureTexture where;
  if (picture.width <= atlasSide_ && picture.height <= atlasSide_) {
    if (const auto slot = atlas_.add(picture.rgba, picture.width, picture.height, true, false)) {
      const float page = static_cast<float>(atlas_.pageSize());
      where.texture = slot->texture;
      where.uvOffset = glm::vec2(static_cast<float>(slot->x), static_cast<float>(slot->y)) / page;
      where.uvScale =
          glm::vec2(static_cast<float>(slot->width), static_cast<float>(slot->height)) / page;
      // Texel centres of the edge texels: bilinear reads never leave the picture.
      where.bounds = {where.uvOffset + 0.5f / page, where.uvOffset + where.uvScale - 0.5f / page};
      return where;
    }
  }
  entry.own = makeGlTexture();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, entry.own.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, picture.rgba.data());
  // Large pictures are often shown smaller than they are: mipmaps keep them smooth.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  where.texture = entry.own.get();
  return where;
}

void TextureCache::collectGarbage() {
  std::erase_if(entries_, [](const auto& entry) { return entry.second.owner.expired(); });
}

}  // namespace habitaro
