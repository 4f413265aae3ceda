#include "platform/json/json_parser_pool.h"

#include <utility>

#include "platform/json/json_document.h"

namespace habitaro {

simdjson::dom::parser JsonParserShelf::take() {
  const std::lock_guard lock(mutex);
  if (idle.empty()) return simdjson::dom::parser();
  simdjson::dom::parser parser = std::move(idle.back());
  idle.pop_back();
  return parser;
}

void JsonParserShelf::giveBack(simdjson::dom::parser&& parser) {
  if (parser.capacity() > largestKeptCapacity) return;
  const std::lock_guard lock(mutex);
  if (idle.size() < mostIdleParsers) idle.push_back(std::move(parser));
}

JsonParserPool::JsonParserPool(std::size_t mostIdleParsers, std::size_t largestKeptCapacity)
    : shelf_(std::make_shared<JsonParserShelf>()) {
  shelf_->mostIdleParsers = mostIdleParsers;
  shelf_->largestKeptCapacity = largestKeptCapacity;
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
  auto document = std::make_shared<JsonValue::Document>(shelf_);
  if (padded) return JsonValue::parseWith(std::move(document), data, size, true, error, nullptr);
  // The buffer is taken off the shelf for the parse, so that another thread's parse meanwhile
  // gets a buffer of its own rather than waiting.
  std::string buffer;
  {
    const std::lock_guard lock(shelf_->mutex);
    buffer = std::move(shelf_->paddingBuffer);
  }
  JsonValue value = JsonValue::parseWith(std::move(document), data, size, false, error, &buffer);
  // A hostile answer's copy is not kept either.
  if (buffer.capacity() <= shelf_->largestKeptCapacity + JsonValue::kParsePadding) {
    const std::lock_guard lock(shelf_->mutex);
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
