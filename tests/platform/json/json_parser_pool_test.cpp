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
  // At most two idle parsers, none grown past 64 KiB of text, and past 4 KiB only while large
  // texts follow.
  JsonParserPool pool(2, 64 << 10, 4096);
  {
    std::vector<JsonValue> alive;
    for (int i = 0; i < 3; ++i)
      alive.push_back(pool.parse(std::string("[1]")));
  }
  EXPECT_EQ(pool.idleParsers(), 2u);

  JsonParserPool bounded(2, 64 << 10, 4096);
  EXPECT_EQ(bounded.parse(arrayOf(20'000)).size(), 20'000u);
  EXPECT_EQ(bounded.idleParsers(), 0u) << "a parser grown past what is kept goes with its document";

  // A large parser serves the next large text, and goes when an ordinary one comes.
  EXPECT_EQ(bounded.parse(arrayOf(2000)).size(), 2000u);
  EXPECT_EQ(bounded.idleParsers(), 1u);
  EXPECT_EQ(bounded.parse(arrayOf(3000)).size(), 3000u);
  EXPECT_EQ(bounded.idleParsers(), 1u);
  const JsonValue ordinary = bounded.parse(std::string("[1]"));
  EXPECT_EQ(bounded.idleParsers(), 0u) << "the large idle parser is let go, not reused";
  EXPECT_EQ(ordinary.at(0).integer(), 1);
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
