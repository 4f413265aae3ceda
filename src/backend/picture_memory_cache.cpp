#include "backend/picture_memory_cache.h"

namespace habitaro {

std::shared_ptr<const Texture> PictureMemoryCache::find(const std::string& name) {
  const auto found = index_.find(name);
  if (found == index_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->picture;
}

void PictureMemoryCache::insert(const std::string& name, std::shared_ptr<const Texture> picture) {
  erase(name);
  if (!picture || picture->rgba.size() > budgetBytes_) return;
  bytesUsed_ += picture->rgba.size();
  entries_.push_front(Entry{name, std::move(picture)});
  index_.emplace(name, entries_.begin());
  evictToFit();
}

void PictureMemoryCache::erase(const std::string& name) {
  const auto found = index_.find(name);
  if (found == index_.end()) return;
  bytesUsed_ -= found->second->picture->rgba.size();
  entries_.erase(found->second);
  index_.erase(found);
}

void PictureMemoryCache::evictToFit() {
  while (bytesUsed_ > budgetBytes_ && !entries_.empty()) {
    const Entry& oldest = entries_.back();
    bytesUsed_ -= oldest.picture->rgba.size();
    index_.erase(oldest.name);
    entries_.pop_back();
  }
}

}  // namespace habitaro
