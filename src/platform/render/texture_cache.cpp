#include "platform/render/texture_cache.h"

#include <algorithm>
#include <iterator>

namespace habitaro {

TextureCache::TextureCache(AtlasPages& atlas, int atlasSide, std::size_t budgetBytes)
    : atlas_(atlas),
      atlasSide_(std::min(atlasSide, atlas.maxEntrySide())),
      budgetBytes_(budgetBytes) {}

PictureTexture TextureCache::textureFor(const std::shared_ptr<const Texture>& texture,
                                        int& uploads) {
  if (!texture) return {};
  auto found = entries_.find(texture.get());
  // A dead Texture's address can be reused by a new one: the entry only counts when its owner is
  // this very object (and, for atlas entries, the atlas still holds it).
  if (found != entries_.end()) {
    Entry& entry = found->second;
    const bool same = !entry.owner.owner_before(texture) && !texture.owner_before(entry.owner);
    if (same && (entry.own || entry.generation == atlas_.generation())) {
      entry.lastDrawn = frame_;
      return entry.where;
    }
    erase(found);
  }

  if (maxSide_ == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide_);
  const Texture& picture = *texture;
  if (!isWholeTexture(picture) || picture.width > maxSide_ || picture.height > maxSide_) return {};
  Entry entry;
  entry.owner = texture;
  entry.generation = atlas_.generation();
  entry.lastDrawn = frame_;
  entry.where = upload(picture, entry);
  ownBytes_ += entry.bytes;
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
  // The mipmaps add a third.
  entry.bytes = picture.rgba.size() + picture.rgba.size() / 3;
  where.texture = entry.own.get();
  return where;
}

void TextureCache::erase(std::unordered_map<const Texture*, Entry>::iterator entry) {
  ownBytes_ -= entry->second.bytes;
  entries_.erase(entry);
}

void TextureCache::collectGarbage() {
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    const auto next = std::next(entry);
    if (entry->second.owner.expired()) erase(entry);
    entry = next;
  }
  while (ownBytes_ > budgetBytes_) {
    // The least recently drawn of those the last frame did without.
    auto oldest = entries_.end();
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
      const Entry& candidate = entry->second;
      if (!candidate.own || candidate.lastDrawn >= frame_) continue;
      if (oldest == entries_.end() || candidate.lastDrawn < oldest->second.lastDrawn)
        oldest = entry;
    }
    if (oldest == entries_.end()) break;
    erase(oldest);
  }
  ++frame_;
}

}  // namespace habitaro
