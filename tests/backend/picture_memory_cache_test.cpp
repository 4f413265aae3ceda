#include "backend/picture_memory_cache.h"

#include <gtest/gtest.h>

namespace habitaro {
namespace {

std::shared_ptr<const Texture> pictureOf(std::size_t bytes) {
  auto picture = std::make_shared<Texture>();
  picture->rgba.resize(bytes);
  return picture;
}

// Pictures no widget shows any more: only the budget keeps them.
TEST(PictureMemoryCache, KeepsRecentlyUsedPicturesWithinItsBudget) {
  PictureMemoryCache cache(100);
  cache.insert("a", pictureOf(40));
  cache.insert("b", pictureOf(40));
  const Texture* a = cache.find("a").get();  // now "b" is the least recently used
  cache.insert("c", pictureOf(40));
  EXPECT_EQ(cache.find("b"), nullptr);
  EXPECT_EQ(cache.find("a").get(), a);
  EXPECT_NE(cache.find("c"), nullptr);
  EXPECT_EQ(cache.bytesUsed(), 80u);

  cache.insert("huge", pictureOf(101));
  EXPECT_EQ(cache.find("huge"), nullptr);
  EXPECT_EQ(cache.size(), 2u);
}

// A picture still shown is found whatever the budget, so it is never decoded a second time.
TEST(PictureMemoryCache, FindsPicturesStillShownBeyondTheBudget) {
  PictureMemoryCache cache(100);
  const auto shown = pictureOf(80);
  cache.insert("shown", shown);
  cache.insert("newer", pictureOf(80));
  EXPECT_EQ(cache.bytesUsed(), 80u);
  EXPECT_EQ(cache.find("shown"), shown);

  const auto downloaded = pictureOf(500);
  EXPECT_EQ(cache.share("url", downloaded), downloaded);
  EXPECT_EQ(cache.share("url", pictureOf(500)), downloaded) << "the copy shown already wins";
  EXPECT_EQ(cache.bytesUsed(), 80u) << "shared pictures are not kept by the cache";
}

TEST(PictureMemoryCache, ReplacingOrErasingANameFreesItsBytes) {
  PictureMemoryCache cache(100);
  const auto older = pictureOf(60);
  cache.insert("a", older);
  const auto newer = pictureOf(30);
  cache.insert("a", newer);
  EXPECT_EQ(cache.find("a"), newer);
  EXPECT_EQ(cache.bytesUsed(), 30u);
  cache.erase("a");
  cache.erase("never there");
  EXPECT_EQ(cache.find("a"), nullptr) << "an erased picture is not found, shown or not";
  EXPECT_EQ(cache.bytesUsed(), 0u);
}

}  // namespace
}  // namespace habitaro
