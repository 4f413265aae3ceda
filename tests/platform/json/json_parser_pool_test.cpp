#include "platform/json/json_parser_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace habitaro {
namespace {

std::string arrayOf(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i)
    text += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  return text + "]";
}

TEST(JsonParserPool, ParsersReturnWhenTheirLastValueGoesAndServeTheNextText) {
  JsonParserPool pool;
  JsonValue first = pool.parse(std::string(R"({"list":["a","b"]})"));
  JsonValue element = first["list"].at(1);
  first = {};
  EXPECT_EQ(pool.idleParsers(), 0u) << "a value of the document still holds its parser";
  EXPECT_EQ(element.text(), "b");
  element = {};
  EXPECT_EQ(pool.idleParsers(), 1u);

  // Two documents alive at once each have their own parser; the reused one reads a longer text
  // and then a shorter one without anything of the earlier texts showing through.
  const JsonValue longer = pool.parse(arrayOf(1000));
  EXPECT_EQ(pool.idleParsers(), 0u);
  const JsonValue shorter = pool.parse(std::string_view("[\"x\"]"));
  EXPECT_EQ(longer.size(), 1000u);
  EXPECT_EQ(longer.at(999).text(), "999");
  EXPECT_EQ(shorter.size(), 1u);
  EXPECT_EQ(shorter.at(0).text(), "x");
  EXPECT_EQ(pool.parse(std::string("[7]")).at(0).integer(), 7);
}

TEST(JsonParserPool, BadTextIsRefusedWithItsReasonAndTheParserIsKept) {
  JsonParserPool pool;
  for (const char* text : {"", "{", "[1,]", "<html>502</html>"}) {
    std::string error;
    EXPECT_FALSE(pool.parse(std::string(text), &error).present()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  EXPECT_EQ(pool.idleParsers(), 1u);
  EXPECT_EQ(pool.parse(std::string(R"({"ok":true})"))["ok"].boolean(), true);
}

TEST(JsonParserPool, KeepsNoMoreParsersThanItsBoundsAllow) {
  // At most two idle parsers, none grown past 4 KiB of text.
  JsonParserPool pool(2, 4096);
  {
    std::vector<JsonValue> alive;
    for (int i = 0; i < 3; ++i)
      alive.push_back(pool.parse(std::string("[1]")));
  }
  EXPECT_EQ(pool.idleParsers(), 2u);

  JsonParserPool small(2, 4096);
  EXPECT_EQ(small.parse(arrayOf(5000)).size(), 5000u);
  EXPECT_EQ(small.idleParsers(), 0u) << "a parser grown for a large text goes with its document";
}

TEST(JsonParserPool, ValuesOutliveThePool) {
  JsonValue kept;
  {
    JsonParserPool pool;
    kept = pool.parse(std::string(R"({"name":"Oak chair"})"));
  }
  EXPECT_EQ(kept["name"].text(), "Oak chair");
}

}  // namespace
}  // namespace habitaro
