#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/json/json_value.h"

namespace habitaro {

struct JsonParserShelf;

// Parses texts with parsers kept from earlier ones. A parser's memory (its tape, its strings and
// the index of the text's structure) grows to the largest text it has read; a fresh parser gets
// that memory from the system page by page, which costs several times the parse itself on a
// large answer. A document gives its parser back here when its last value goes, so while a page
// keeps one answer the next is read by a second parser, and the two take turns.
//
// Parsers grown past `largestKeptCapacity` bytes of text are not kept, nor more than
// `mostIdleParsers` at once. A parser grown past `largeCapacity` (a hostile answer's 60 MB name)
// is kept only while large texts follow: the next text that is not large lets it go, so its
// memory goes back to the system once ordinary answers come again. Values parsed here may outlive
// the pool. Safe to use from several threads.
class JsonParserPool {
 public:
  static constexpr std::size_t kDefaultIdleParsers = 4;
  // The largest answer MyApi accepts.
  static constexpr std::size_t kDefaultLargestKeptCapacity = std::size_t{64} << 20;
  static constexpr std::size_t kDefaultLargeCapacity = std::size_t{16} << 20;

  explicit JsonParserPool(std::size_t mostIdleParsers = kDefaultIdleParsers,
                          std::size_t largestKeptCapacity = kDefaultLargestKeptCapacity,
                          std::size_t largeCapacity = kDefaultLargeCapacity);
  ~JsonParserPool();
  JsonParserPool(const JsonParserPool&) = delete;
  JsonParserPool& operator=(const JsonParserPool&) = delete;

  // As JsonValue::parse. A text without JsonValue::kParsePadding bytes of spare capacity is
  // copied into a buffer the pool keeps for the next one.
  JsonValue parse(const std::string& text, std::string* error = nullptr);
  JsonValue parse(std::string_view text, std::string* error = nullptr);

  // Parsers waiting for the next text.
  std::size_t idleParsers() const;

 private:
  JsonValue parse(const char* data, std::size_t size, bool padded, std::string* error);

  std::shared_ptr<JsonParserShelf> shelf_;
};

}  // namespace habitaro
