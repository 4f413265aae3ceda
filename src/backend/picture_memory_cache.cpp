/*
 * Keeps decoded pictures under names with two indexes: a least-recently-used list that owns
 * pictures within a byte budget, and weak references to those given, which own nothing. find asks
 * the owning list first and then the weak references, so a picture pushed out of the budget is
 * still found while something else holds it.
 */
#include "backend/picture_memory_cache.h"

#include <algorithm>

namespace habitaro {

std::shared_ptr<const Texture> PictureMemoryCache::find(const std::string& name) {
  if (const auto found = index_.find(name); found != index_.end()) {
    // Moving the node keeps its iterator valid, so index_ needs no update.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->picture;
  }
  const auto shown = shown_.find(name);
  if (shown == shown_.end()) return nullptr;
  std::shared_ptr<const Texture> picture = shown->second.lock();
  if (!picture) shown_.erase(shown);
  return picture;
}

void PictureMemoryCache::insert(const std::string& name, std::shared_ptr<const Texture> picture) {
  // Takes the old entry's bytes off the total; emplace below would also leave an existing index
  // entry unchanged.
  erase(name);
  if (!picture) return;
  remember(name, picture);
  if (picture->rgba.size() > budgetBytes_) return;
  bytesUsed_ += picture->rgba.size();
  entries_.push_front(Entry{name, std::move(picture)});
  index_.emplace(name, entries_.begin());
  evictToFit();
}

std::shared_ptr<const Texture> PictureMemoryCache::share(const std::string& name,
                                                         std::shared_ptr<const Texture> picture) {
  if (std::shared_ptr<const Texture> shown = find(name)) return shown;
  if (picture) remember(name, picture);
  return picture;
}

void PictureMemoryCache::erase(const std::string& name) {
  shown_.erase(name);
  const auto found = index_.find(name);
  if (found == index_.end()) return;
  // The size is read through the entry, so this comes before the entry is erased.
  bytesUsed_ -= found->second->picture->rgba.size();
  entries_.erase(found->second);
  index_.erase(found);
}

void PictureMemoryCache::remember(const std::string& name,
                                  const std::shared_ptr<const Texture>& picture) {
  shown_[name] = picture;
  if (shown_.size() < sweepAt_) return;
  std::erase_if(shown_, [](const auto& entry) { return entry.second.expired(); });
  // With 40 live pictures left the next sweep comes at 80 names, with 20 at 64, so sweeps stay
  // rare as the map grows.
  sweepAt_ = std::max<std::size_t>(64, shown_.size() * 2);
}

void PictureMemoryCache::evictToFit() {
  while (bytesUsed_ > budgetBytes_ && !entries_.empty()) {
    const Entry& oldest = entries_.back();
    bytesUsed_ -= oldest.picture->rgba.size();
    // The name belongs to the entry, so the index is cleared before pop_back destroys it.
    index_.erase(oldest.name);
    entries_.pop_back();
  }
}

}  // namespace habitaro
