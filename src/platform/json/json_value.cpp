/*
 * Wraps simdjson's DOM so that reading gives absent values instead of errors. parseWith() lets the
 * document's parser build its tape, and a JsonValue then pairs a shared pointer to that document
 * with the bytes of one dom::element, which refers into the tape. Readers turn the bytes back into
 * an element and check its type before reading it. Array access goes through a list of nodes built
 * on first use.
 */
#include "platform/json/json_value.h"

#include <climits>
#include <cstring>
#include <optional>

#include <simdjson.h>

#include "platform/json/json_document.h"

namespace habitaro {

namespace dom = simdjson::dom;

namespace {

// Nodes are filled and read with memcpy, which is defined only for trivially copyable types; a
// simdjson whose element no longer fits stops the build here.
static_assert(sizeof(dom::element) <= sizeof(JsonValue::Node) &&
                  alignof(dom::element) <= alignof(JsonValue::Node) &&
                  std::is_trivially_copyable_v<dom::element>,
              "a parser element must fit in a JsonValue node");

JsonValue::Node toNode(const dom::element& element) {
  JsonValue::Node node{};
  std::memcpy(node.bytes, &element, sizeof element);
  return node;
}

// Callers check present_ first, directly or through isObject() and the like: the node of an absent
// value refers to no document.
dom::element toElement(const JsonValue::Node& node) {
  dom::element element;
  std::memcpy(static_cast<void*>(&element), node.bytes, sizeof element);
  return element;
}

}  // namespace

JsonValue JsonValue::parseWith(std::shared_ptr<Document> document, const char* data,
                               std::size_t size, bool padded, std::string* error,
                               std::string* paddingBuffer) {
  // Asked to pad the text itself, the parser keeps its padded copy for as long as it lives, and
  // with it the document: a second copy of every answer a page holds. So a text without the
  // padding is copied here (into the pool's buffer when there is one, whose memory the next
  // answer reuses), and the parser reads the copy once.
  std::optional<simdjson::padded_string> copy;
  if (!padded) {
    if (paddingBuffer) {
      // Reserving first means assign() does not reallocate, so the padding behind the text belongs
      // to the buffer: 100 bytes of text get room for at least 164.
      paddingBuffer->reserve(size + kParsePadding);
      paddingBuffer->assign(data, size);
      data = paddingBuffer->data();
    } else {
      copy.emplace(data, size);
      data = copy->data();
    }
  }
  dom::element root;
  // The false forbids the parser its own padded copy, so the padding must be readable behind
  // `data` by now. Strings are unescaped into the parser's memory, so `data` is not needed after
  // the parse.
  const simdjson::error_code failure = document->parser.parse(data, size, false).get(root);
  if (failure != simdjson::SUCCESS) {
    if (error) *error = size == 0 ? "empty text" : simdjson::error_message(failure);
    return {};
  }
  // The element holds the address of the document inside the parser, so the Document must stay
  // where it is in memory; only the pointer to it moves.
  return JsonValue(std::move(document), toNode(root));
}

bool JsonValue::hasParsePadding(const std::string& text) {
  static_assert(kParsePadding >= simdjson::SIMDJSON_PADDING);
  // 100 bytes in a capacity of 110 leave 10 spare, too few, so that text is copied.
  return text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING;
}

JsonValue JsonValue::parse(std::string_view text, std::string* error) {
  return parseWith(std::make_shared<Document>(), text.data(), text.size(), false, error, nullptr);
}

JsonValue JsonValue::parse(const std::string& text, std::string* error) {
  return parseWith(std::make_shared<Document>(), text.data(), text.size(), hasParsePadding(text),
                   error, nullptr);
}

bool JsonValue::isNull() const {
  return !present_ || toElement(node_).is_null();
}

bool JsonValue::isObject() const {
  return present_ && toElement(node_).is_object();
}

bool JsonValue::isArray() const {
  return present_ && toElement(node_).is_array();
}

bool JsonValue::isString() const {
  return present_ && toElement(node_).is_string();
}

JsonValue JsonValue::operator[](std::string_view member) const {
  if (!isObject()) return {};
  dom::element found;
  // at_key() walks the members in order: the cost grows with the object, and the first of
  // duplicate names wins.
  if (toElement(node_).get_object().at_key(member).get(found) != simdjson::SUCCESS) return {};
  return JsonValue(document_, toNode(found));
}

// The list belongs to this value and to copies made after it was built. operator[] and at() return
// values without one, so a loop over indices should hold on to the array value rather than look it
// up each time.
const std::vector<JsonValue::Node>& JsonValue::elementNodes() const {
  if (!elements_) {
    elements_ = std::make_shared<std::vector<Node>>();
    if (isArray()) {
      for (const dom::element element : toElement(node_).get_array()) {
        elements_->push_back(toNode(element));
      }
    }
  }
  return *elements_;
}

JsonValue JsonValue::at(std::size_t index) const {
  if (!isArray()) return {};
  const std::vector<Node>& nodes = elementNodes();
  if (index >= nodes.size()) return {};
  return JsonValue(document_, nodes[index]);
}

std::size_t JsonValue::size() const {
  return isArray() ? elementNodes().size() : 0;
}

std::vector<JsonValue> JsonValue::elements() const {
  std::vector<JsonValue> result;
  if (!isArray()) return result;
  const std::vector<Node>& nodes = elementNodes();
  result.reserve(nodes.size());
  for (const Node& node : nodes)
    result.push_back(JsonValue(document_, node));
  return result;
}

std::optional<std::string> JsonValue::text() const {
  const std::optional<std::string_view> view = textView();
  if (!view) return std::nullopt;
  return std::string(*view);
}

std::optional<std::string_view> JsonValue::textView() const {
  if (!isString()) return std::nullopt;
  std::string_view view;
  if (toElement(node_).get_string().get(view) != simdjson::SUCCESS) return std::nullopt;
  return view;
}

std::optional<bool> JsonValue::boolean() const {
  if (!present_ || !toElement(node_).is_bool()) return std::nullopt;
  // The type check above is what allows value_unsafe(), which skips the error check.
  return toElement(node_).get_bool().value_unsafe();
}

// simdjson gives integers from 2^63 to 2^64-1 the type UINT64, so they are refused here, while
// number() still reads them.
std::optional<long long> JsonValue::integer() const {
  // Only a JSON integer that fits: 3, not 3.0, "3" or 2^64.
  if (!present_ || toElement(node_).type() != dom::element_type::INT64) return std::nullopt;
  return static_cast<long long>(toElement(node_).get_int64().value_unsafe());
}

std::optional<double> JsonValue::number() const {
  if (!present_ || !toElement(node_).is_number()) return std::nullopt;
  double value = 0.0;
  // Integers are converted too, and past 2^53 they may round: 9007199254740993 reads as
  // 9007199254740992.
  if (toElement(node_).get_double().get(value) != simdjson::SUCCESS) return std::nullopt;
  return value;
}

// Duplicate names are kept: {"a":1,"a":2} gives "a" twice.
std::vector<std::string> JsonValue::memberNames() const {
  std::vector<std::string> names;
  if (!isObject()) return names;
  for (const dom::key_value_pair member : toElement(node_).get_object())
    names.emplace_back(member.key);
  return names;
}

std::string JsonValue::jsonText() const {
  if (!present_) return "null";
  return simdjson::to_string(toElement(node_));
}

}  // namespace habitaro
