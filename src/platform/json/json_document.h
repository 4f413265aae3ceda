#pragma once

// What a JsonValue's document is made of, shared by the parse functions and the parser pool;
// only their sources see the parser's header.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <simdjson.h>

#include "platform/json/json_value.h"

namespace habitaro {

// Idle parsers, and a buffer for padding texts that come without spare capacity. Shared by a pool
// and the documents parsed through it, so that a document outliving its pool still has somewhere
// to put its parser (it is freed with the last of them).
struct JsonParserShelf {
  std::size_t mostIdleParsers = 0;
  std::size_t largestKeptCapacity = 0;
  std::size_t largeCapacity = 0;

  std::mutex mutex;
  std::vector<simdjson::dom::parser> idle;
  std::string paddingBuffer;

  // An idle parser for a text of `size` bytes (the one whose memory fits it best), or a new one.
  // A text that is not large lets the large idle parsers go first.
  simdjson::dom::parser take(std::size_t size);
  // Keeps `parser` for the next parse unless the shelf is full or the parser grew beyond what is
  // kept: a hostile answer's memory goes back to the system with its document.
  void giveBack(simdjson::dom::parser&& parser);
};

// The tape belongs to the parser that made it, so a document owns its parser; one taken from a
// shelf goes back there when the last value of the document lets go of it.
struct JsonValue::Document {
  simdjson::dom::parser parser;
  std::shared_ptr<JsonParserShelf> home;

  Document() = default;
  Document(std::shared_ptr<JsonParserShelf> shelf, std::size_t textSize)
      : parser(shelf->take(textSize)), home(std::move(shelf)) {}
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document() {
    if (home) home->giveBack(std::move(parser));
  }
};

}  // namespace habitaro
