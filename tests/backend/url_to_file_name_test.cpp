#include <gtest/gtest.h>

#include "backend/my_api.h"

namespace habitaro {
namespace {

TEST(UrlToFileName, RemovesSlashesBlanksDotsColonsAndSchemeWordsInThatOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"img/a b.jpg", "imgabjpg"},
      {"https://cdn.example.org/media/sofa.png", "cdnexampleorgmediasofapng"},
      {"http://cdn.example.org/media/sofa.png", "cdnexampleorgmediasofapng"},
      {"HTTPS://x.org/a", "HTTPSxorga"},  // removal is case-sensitive
      // "/" goes first, so "ht/tps" becomes "https" and is removed too.
      {"ht/tps://a", "a"},
      {"http://h/p?q=1.2&r=a:b", "hp?q=12&r=ab"},
      {"", ""},
  };
  for (const auto& [url, name] : cases)
    EXPECT_EQ(MyApi::urlToFileName(url), name) << url;
}

}  // namespace
}  // namespace habitaro
