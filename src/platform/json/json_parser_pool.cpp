/*
 * Keeps simdjson parsers and one padding buffer from one parse to the next. parse() creates a
 * document whose constructor takes a parser off the shelf, and the document's destructor hands it
 * back through giveBack(), so a parser stays out while a value still refers to its tape. The
 * shelf's mutex guards the idle list and the buffer and is not held while text is parsed.
 */
#include "platform/json/json_parser_pool.h"

#include <utility>

#include "platform/json/json_document.h"

namespace habitaro {

simdjson::dom::parser JsonParserShelf::take(std::size_t size) {
  // Must stay declared before the lock: locals are destroyed in reverse order.
  std::vector<simdjson::dom::parser> released;  // freed outside the lock
  const std::lock_guard lock(mutex);
  if (size <= largeCapacity) {
    // Goes backwards, so an erase shifts only entries already checked.
    for (std::size_t i = idle.size(); i-- > 0;) {
      if (idle[i].capacity() <= largeCapacity) continue;
      released.push_back(std::move(idle[i]));
      idle.erase(idle.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (idle.empty()) return simdjson::dom::parser();
  // The smallest that holds the text, else the largest (it grows least).
  std::size_t best = 0;
  for (std::size_t i = 1; i < idle.size(); ++i) {
    const bool fits = idle[i].capacity() >= size;
    const bool bestFits = idle[best].capacity() >= size;
    // With idle capacities of 1, 8 and 4 MB, a 3 MB text moves from 1 to 8, then to 4; a 10 MB
    // text fits none and gets 8.
    if (fits != bestFits ? fits
                         : (fits ? idle[i].capacity() < idle[best].capacity()
                                 : idle[i].capacity() > idle[best].capacity())) {
      best = i;
    }
  }
  simdjson::dom::parser parser = std::move(idle[best]);
  idle.erase(idle.begin() + static_cast<std::ptrdiff_t>(best));
  return parser;
}

void JsonParserShelf::giveBack(simdjson::dom::parser&& parser) {
  // The limit is set before the shelf is shared, so it is read without the lock. A refused parser
  // is not moved from and is freed with its document.
  if (parser.capacity() > largestKeptCapacity) return;
  const std::lock_guard lock(mutex);
  if (idle.size() < mostIdleParsers) idle.push_back(std::move(parser));
}

JsonParserPool::JsonParserPool(std::size_t mostIdleParsers, std::size_t largestKeptCapacity,
                               std::size_t largeCapacity)
    : shelf_(std::make_shared<JsonParserShelf>()) {
  shelf_->mostIdleParsers = mostIdleParsers;
  shelf_->largestKeptCapacity = largestKeptCapacity;
  shelf_->largeCapacity = largeCapacity;
}

JsonParserPool::~JsonParserPool() = default;

JsonValue JsonParserPool::parse(const std::string& text, std::string* error) {
  return parse(text.data(), text.size(), JsonValue::hasParsePadding(text), error);
}

JsonValue JsonParserPool::parse(std::string_view text, std::string* error) {
  return parse(text.data(), text.size(), false, error);
}

JsonValue JsonParserPool::parse(const char* data, std::size_t size, bool padded,
                                std::string* error) {
  auto document = std::make_shared<JsonValue::Document>(shelf_, size);
  if (padded) return JsonValue::parseWith(std::move(document), data, size, true, error, nullptr);
  // The buffer is taken off the shelf for the parse, so that another thread's parse meanwhile
  // gets a buffer of its own rather than waiting.
  std::string buffer;
  {
    const std::lock_guard lock(shelf_->mutex);
    buffer = std::move(shelf_->paddingBuffer);
  }
  // Must run unlocked: a failed parse drops the document, whose destructor locks the same mutex in
  // giveBack().
  JsonValue value = JsonValue::parseWith(std::move(document), data, size, false, error, &buffer);
  // A large text's copy is not kept: such texts come padded (MyApi's answers do).
  if (buffer.capacity() <= shelf_->largeCapacity + JsonValue::kParsePadding) {
    const std::lock_guard lock(shelf_->mutex);
    // Overlapping parses each bring a buffer back; the larger one stays.
    if (shelf_->paddingBuffer.capacity() < buffer.capacity())
      shelf_->paddingBuffer = std::move(buffer);
  }
  return value;
}

std::size_t JsonParserPool::idleParsers() const {
  const std::lock_guard lock(shelf_->mutex);
  return shelf_->idle.size();
}

}  // namespace habitaro
