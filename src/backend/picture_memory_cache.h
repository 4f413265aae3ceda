#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui/texture.h"

namespace habitaro {

// Decoded pictures in memory under a name (their cache file, or their URL for downloads), so that
// a picture is held decoded once however many widgets show it, and a list scrolling back over
// its items does not decode the same files again.
//
// Two holds: the cache keeps the most recently used pictures alive itself, up to its budget of
// pixel bytes (a picture larger than the whole budget is not kept), and it finds any picture it
// was given that some widget still shows, whatever the budget. The files stay the truth: writing
// a file drops its entry here.
class PictureMemoryCache {
 public:
  explicit PictureMemoryCache(std::size_t budgetBytes) : budgetBytes_(budgetBytes) {}

  // The picture under `name` while it is kept or still shown somewhere; null otherwise.
  std::shared_ptr<const Texture> find(const std::string& name);
  // Keeps `picture` under `name`, in place of what was there.
  void insert(const std::string& name, std::shared_ptr<const Texture> picture);
  // The picture still shown under `name` if there is one, otherwise `picture`, which is then
  // found under `name` for as long as it is shown (it is not kept within the budget).
  std::shared_ptr<const Texture> share(const std::string& name,
                                       std::shared_ptr<const Texture> picture);
  void erase(const std::string& name);

  std::size_t bytesUsed() const { return bytesUsed_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<const Texture> picture;
  };
  void evictToFit();
  void remember(const std::string& name, const std::shared_ptr<const Texture>& picture);

  std::size_t budgetBytes_;
  std::size_t bytesUsed_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  // Every picture given, kept or not; entries of pictures no longer shown are swept now and then.
  std::unordered_map<std::string, std::weak_ptr<const Texture>> shown_;
  std::size_t sweepAt_ = 64;
};

}  // namespace habitaro
