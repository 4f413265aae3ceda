/*
 * Runs isWellFormedAbsoluteUri over a table of accepted and rejected texts.
 */
#include "platform/text/uri.h"

#include <gtest/gtest.h>

namespace habitaro {
namespace {

TEST(WellFormedAbsoluteUri, NeedsASchemeAndTheWholeGrammar) {
  // Rejected texts include relative references, which lack a scheme, and a space in the scheme,
  // host or path. A scheme starts with a letter, so "1http" fails, while mailto passes without any
  // "//host".
  const std::pair<const char*, bool> cases[] = {
      {"https://media.example.org/models/chair.glb", true},
      {"http://127.0.0.1:8765/models/a.glb?v=2#top", true},
      {"file:///etc/passwd", true},  // well formed; what may be fetched is the HTTP client's call
      {"mailto:shop@example.org", true},
      {"ar", false},
      {"", false},
      {"/models/chair.glb", false},
      {"//host/chair.glb", false},
      {"http://exa mple.org/a.glb", false},
      {"https://example.org/a b.glb", false},
      {"ht tp://example.org", false},
      {"1http://example.org", false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(isWellFormedAbsoluteUri(text), expected) << text;
}

}  // namespace
}  // namespace habitaro
