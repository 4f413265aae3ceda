#include "platform/json/json_value.h"

#include <gtest/gtest.h>

#include "platform/json/json_string.h"

namespace habitaro {
namespace {

TEST(JsonValue, ReadsMembersElementsAndLeaves) {
  const JsonValue root = JsonValue::parse(
      R"({"data":{"ArticlesRand":[{"id":"7","pk":3,"ok":true,"price":12,"none":null}]}})");
  const JsonValue article = root["data"]["ArticlesRand"].at(0);
  EXPECT_EQ(root["data"]["ArticlesRand"].size(), 1u);
  EXPECT_EQ(article["id"].text(), "7");
  EXPECT_EQ(article["pk"].integer(), 3);
  EXPECT_EQ(article["ok"].boolean(), true);
  // A number is not text and text is not a number: the pages read members by their JSON type.
  EXPECT_EQ(article["price"].text(), std::nullopt);
  EXPECT_EQ(article["id"].integer(), std::nullopt);
  EXPECT_TRUE(article["none"].present());
  EXPECT_TRUE(article["none"].isNull());
  EXPECT_FALSE(article["missing"].present());
  // An absent member also reads as null, so isNull alone cannot tell "none" from "missing";
  // present() can.
  EXPECT_TRUE(article["missing"].isNull());
}

TEST(JsonValue, MissingPathsStayAbsentWithoutThrowing) {
  const JsonValue root = JsonValue::parse(R"({"data":null,"list":[1]})");
  EXPECT_FALSE(root["data"]["refreshToken"]["token"].present());
  EXPECT_FALSE(root["list"].at(1).present());
  EXPECT_FALSE(root["list"]["member"].present());
  EXPECT_FALSE(root.at(0).present());
  EXPECT_EQ(root["data"].elements().size(), 0u);
  EXPECT_EQ(root["list"].at(0).integer(), 1);
  // A number written with a fraction is not an integer, even when the fraction is zero.
  EXPECT_EQ(JsonValue::parse("3.0").integer(), std::nullopt);
}

TEST(JsonValue, TextThatIsNotOneJsonValueIsAbsent) {
  for (const char* text : {"", "{", "{\"a\":1} trailing", "<html>500</html>", "nul"}) {
    std::string error;
    EXPECT_FALSE(JsonValue::parse(text, &error).present()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(JsonValue, ElementsKeepTheirDocumentAlive) {
  JsonValue record;
  {
    const JsonValue page = JsonValue::parse(R"([{"name":"Sofa"},{"name":"Lamp"}])");
    // Both the root value and the temporary element list are gone after this block, so the record
    // must hold on to the parsed document by itself.
    record = page.elements().at(1);
  }
  EXPECT_EQ(record["name"].text(), "Lamp");
  EXPECT_EQ(record.jsonText(), R"({"name":"Lamp"})");
  EXPECT_EQ(JsonValue().jsonText(), "null");
}

TEST(JsonString, EscapesWhatJsonNeedsAndKeepsTheRest) {
  struct Case {
    std::string text;
    std::string json;
  };
  // The explicit length of 5 keeps the text after the NUL, which a plain literal would lose.
  // Control characters below 0x20 are escaped, but 0x7F passes as it is. Each bad byte gets its
  // own U+FFFD, so the two bytes of the cut sequence give two.
  const Case cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"line\nbreak\r\ttab", R"("line\nbreak\r\ttab")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x1f\x7f", "\"\\u001f\x7f\""},
      {"Wohnzimmer \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x9B\x8B",
       "\"Wohnzimmer \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x9B\x8B\""},
      // Bytes that are not UTF-8 (a lone continuation, a cut sequence, an overlong form).
      {"a\x80z", "\"a\xEF\xBF\xBDz\""},
      {"cut\xE2\x82", "\"cut\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jsonString(c.text), c.json);
    // Whatever goes in, what comes out parses back, to the same text when the input was UTF-8.
    EXPECT_TRUE(JsonValue::parse(jsonString(c.text)).isString());
  }
  EXPECT_EQ(JsonValue::parse(jsonString("a\"b\\c\n")).text(), "a\"b\\c\n");
}

TEST(JsonString, FindsASpecialByteAnywhereInALongPlainRun) {
  // Long runs are skipped in blocks; a byte to escape or replace must be seen at every offset of
  // a block, and at the short tail after the last whole block.
  const std::string plain(203, 'Q');
  for (const char* special : {"\"", "\n", "\x80"}) {
    const std::string escaped = jsonString(std::string(1, *special)).substr(1);
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string text = plain;
      text[at] = *special;
      const std::string json = jsonString(text);
      ASSERT_EQ(json, "\"" + plain.substr(0, at) + escaped.substr(0, escaped.size() - 1) +
                          plain.substr(at + 1) + "\"")
          << "special byte at " << at;
    }
  }
}

}  // namespace
}  // namespace habitaro
