#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui/texture.h"

namespace habitaro {

// Pictures decoded from cache files, kept in memory under their cache file name so that a list
// scrolling back over its items does not decode the same files again. The least recently used
// pictures leave first once the budget is used up; a picture larger than the whole budget is not
// kept. The files stay the truth: writing a file drops its entry here.
class PictureMemoryCache {
 public:
  explicit PictureMemoryCache(std::size_t budgetBytes) : budgetBytes_(budgetBytes) {}

  std::shared_ptr<const Texture> find(const std::string& name);
  void insert(const std::string& name, std::shared_ptr<const Texture> picture);
  void erase(const std::string& name);

  std::size_t bytesUsed() const { return bytesUsed_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<const Texture> picture;
  };
  void evictToFit();

  std::size_t budgetBytes_;
  std::size_t bytesUsed_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace habitaro
