#include "backend/picture_memory_cache.h"

#include <gtest/gtest.h>

namespace habitaro {
namespace {

std::shared_ptr<const Texture> pictureOf(std::size_t bytes) {
  auto picture = std::make_shared<Texture>();
  picture->rgba.resize(bytes);
  return picture;
}

TEST(PictureMemoryCache, KeepsRecentlyUsedPicturesWithinItsBudget) {
  PictureMemoryCache cache(100);
  const auto a = pictureOf(40), b = pictureOf(40), c = pictureOf(40);
  cache.insert("a", a);
  cache.insert("b", b);
  EXPECT_EQ(cache.find("a"), a);  // now "b" is the least recently used
  cache.insert("c", c);
  EXPECT_EQ(cache.find("b"), nullptr);
  EXPECT_EQ(cache.find("a"), a);
  EXPECT_EQ(cache.find("c"), c);
  EXPECT_EQ(cache.bytesUsed(), 80u);

  cache.insert("huge", pictureOf(101));
  EXPECT_EQ(cache.find("huge"), nullptr);
  EXPECT_EQ(cache.size(), 2u);
}

TEST(PictureMemoryCache, ReplacingOrErasingANameFreesItsBytes) {
  PictureMemoryCache cache(100);
  cache.insert("a", pictureOf(60));
  const auto newer = pictureOf(30);
  cache.insert("a", newer);
  EXPECT_EQ(cache.find("a"), newer);
  EXPECT_EQ(cache.bytesUsed(), 30u);
  cache.erase("a");
  cache.erase("never there");
  EXPECT_EQ(cache.find("a"), nullptr);
  EXPECT_EQ(cache.bytesUsed(), 0u);
}

}  // namespace
}  // namespace habitaro
