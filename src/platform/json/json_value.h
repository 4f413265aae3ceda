#pragma once

// A node of a parsed JSON document (parsed by simdjson: a 10,000-article feed answer is read in a
// few milliseconds; JsonParserPool reuses the parsers' memory from one answer to the next). Values
// share ownership of their document, so an item can keep the record it shows while its page
// replaces its own response. Reading never throws: a member or element that is not there is an
// absent value, and every reader of an absent value answers "nothing" (nullopt, 0 elements, absent
// again).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace habitaro {

class JsonValue {
 public:
  // An absent value.
  JsonValue() = default;

  // The whole text parsed; an absent value when it is not one complete JSON value (the empty text
  // of a failed request included), with the reason in `error`.
  static JsonValue parse(std::string_view text, std::string* error = nullptr);
  // The same; a text with kParsePadding bytes of spare capacity (see padForParsing) is parsed in
  // place, without the copy that pads it otherwise: answers can be megabytes.
  static JsonValue parse(const std::string& text, std::string* error = nullptr);
  static JsonValue parse(const char* text, std::string* error = nullptr) {
    return parse(std::string_view(text), error);
  }
  static constexpr std::size_t kParsePadding = 64;
  // Gives `text` the spare capacity that lets parse() read it in place.
  static void padForParsing(std::string& text) { text.reserve(text.size() + kParsePadding); }

  bool present() const { return present_; }
  // Absent, or the JSON null.
  bool isNull() const;
  bool isObject() const;
  bool isArray() const;
  bool isString() const;

  // The member of an object; absent when this is not an object or has no such member.
  JsonValue operator[](std::string_view member) const;
  // The element of an array; absent when this is not an array or the index is out of range.
  JsonValue at(std::size_t index) const;
  // Elements of an array (0 for anything else).
  std::size_t size() const;
  std::vector<JsonValue> elements() const;

  // Text of a JSON string only; a number, boolean or anything else is not text.
  std::optional<std::string> text() const;
  // The same without a copy: valid while this value (or another of its document) lives.
  std::optional<std::string_view> textView() const;
  std::optional<bool> boolean() const;
  // A JSON integer only (3, not 3.0 and not "3").
  std::optional<long long> integer() const;
  // Any JSON number (3, 3.5, 2e3) as a double; a string or anything else is not a number.
  std::optional<double> number() const;
  // The member names of an object in document order; none for anything else.
  std::vector<std::string> memberNames() const;

  // Compact JSON text of the value; "null" for an absent one.
  std::string jsonText() const;

  // The parser's own handle of a node (two words), kept here without its header.
  struct Node {
    alignas(8) unsigned char bytes[16];
  };
  struct Document;

 private:
  friend class JsonParserPool;

  // Parses into `document`'s parser; a text without padding is copied into `paddingBuffer`, or
  // into a copy of its own when that is null.
  static JsonValue parseWith(std::shared_ptr<Document> document, const char* data, std::size_t size,
                             bool padded, std::string* error, std::string* paddingBuffer);
  static bool hasParsePadding(const std::string& text);
  JsonValue(std::shared_ptr<const Document> document, const Node& node)
      : document_(std::move(document)), node_(node), present_(true) {}
  const std::vector<Node>& elementNodes() const;

  std::shared_ptr<const Document> document_;
  Node node_{};
  bool present_ = false;
  // The elements of an array, found once: reading element i is then one step, however long
  // the array (the feed reads its items by index while it scrolls).
  mutable std::shared_ptr<std::vector<Node>> elements_;
};

}  // namespace habitaro
