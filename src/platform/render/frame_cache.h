#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace habitaro {

// A map whose entries are dropped once they went unused for `keepFrames` frames. Lookups take any
// key type the hash and equality accept (a view of the key), so a hit allocates nothing.
template <class Key, class Value, class Hash, class Equal>
class FrameCache {
 public:
  explicit FrameCache(std::uint64_t keepFrames = 120) : keepFrames_(keepFrames) {}

  template <class Lookup>
  Value* find(const Lookup& key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    found->second.lastUsed = frame_;
    return &found->second.value;
  }

  Value& insert(Key key, Value value) {
    auto [place, inserted] =
        entries_.insert_or_assign(std::move(key), Entry{std::move(value), frame_});
    return place->second.value;
  }

  // Ends a frame; every `keepFrames` frames the entries unused for as long are dropped.
  void endFrame() {
    ++frame_;
    if (frame_ % keepFrames_ != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
      it = frame_ - it->second.lastUsed > keepFrames_ ? entries_.erase(it) : std::next(it);
    }
  }

  std::size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    Value value;
    std::uint64_t lastUsed;
  };

  std::unordered_map<Key, Entry, Hash, Equal> entries_;
  std::uint64_t keepFrames_;
  std::uint64_t frame_ = 0;
};

}  // namespace habitaro
