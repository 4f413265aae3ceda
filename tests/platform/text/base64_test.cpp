/*
 * Encodes short inputs with base64Encode and compares the text exactly, padding included.
 */
#include "platform/text/base64.h"

#include <gtest/gtest.h>

namespace habitaro {
namespace {

TEST(Base64, EncodesWithPaddingAsTheStandardVectorsSay) {
  // Lengths one to six cover each remainder modulo 3, so two, one or no padding signs. The last
  // case passes its length because a plain literal would stop at the zero byte and give "//4=".
  const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"},
                                                       {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(
        base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size())),
        encoded);
  }
}

}  // namespace
}  // namespace habitaro
