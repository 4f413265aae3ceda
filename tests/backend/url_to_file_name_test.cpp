#include <gtest/gtest.h>

#include <set>

#include "backend/my_api.h"

namespace habitaro {
namespace {

// The readable part: the URL with "/", " ", ".", ":", "https" and "http" removed in that order.
TEST(UrlToFileName, StartsWithTheUrlWithoutSlashesBlanksDotsColonsAndSchemeWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"img/a b.jpg", "imgabjpg"},
      {"https://cdn.example.org/media/sofa.png", "cdnexampleorgmediasofapng"},
      {"HTTPS://x.org/a", "HTTPSxorga"},  // removal is case-sensitive
      // "/" goes first, so "ht/tps" becomes "https" and is removed too.
      {"ht/tps://a", "a"},
      {"http://h/p?q=1.2&r=a:b", "hp?q=12&r=ab"},
      {"", ""},
  };
  for (const auto& [url, readable] : cases) {
    EXPECT_EQ(MyApi::urlToFileName(url), std::string(readable) + "-" + MyApi::urlHash(url)) << url;
  }
}

// URLs whose readable parts are one and the same still get files of their own.
TEST(UrlToFileName, NamesUrlsThatDifferOnlyInRemovedCharactersApart) {
  const std::set<std::string> names = {
      MyApi::urlToFileName("http://cdn.example.org/media/sofa.png"),
      MyApi::urlToFileName("https://cdn.example.org/media/sofa.png"),
      MyApi::urlToFileName("http://cdn.example.org/mediasofa/png"),
      MyApi::urlToFileName("http://cdnexample.org/media/so fa.png"),
      MyApi::urlToFileName("http://cdn.example.org:/media/sofa.png"),
  };
  EXPECT_EQ(names.size(), 5u);
  EXPECT_EQ(MyApi::urlHash("a"), MyApi::urlHash("a"));
  EXPECT_EQ(MyApi::urlHash("a").size(), 16u);
}

// A URL of any length gives a name a file system takes, cut between characters.
TEST(UrlToFileName, KeepsLongNamesShortAndWholeCharacters) {
  const std::string longUrl =
      "https://h/" + std::string(94, 'x') + "\xC3\xA9" + std::string(5000, 'y');
  const std::string name = MyApi::urlToFileName(longUrl);
  EXPECT_EQ(name, "h" + std::string(94, 'x') + "-" + MyApi::urlHash(longUrl));
  EXPECT_NE(name, MyApi::urlToFileName(longUrl + "y"));
}

}  // namespace
}  // namespace habitaro
