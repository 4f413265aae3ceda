#include "platform/json/json_value.h"

#include <climits>

#include <nlohmann/json.hpp>

namespace habitaro {

JsonValue JsonValue::parse(std::string_view text, std::string* error) {
  auto document = std::make_shared<nlohmann::json>(
      nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false));
  if (document->is_discarded()) {
    if (error) *error = text.empty() ? "empty text" : "not a complete JSON value";
    return {};
  }
  const nlohmann::json* root = document.get();
  return JsonValue(std::move(document), root);
}

bool JsonValue::isNull() const {
  return node_ == nullptr || node_->is_null();
}

bool JsonValue::isObject() const {
  return node_ != nullptr && node_->is_object();
}

bool JsonValue::isArray() const {
  return node_ != nullptr && node_->is_array();
}

bool JsonValue::isString() const {
  return node_ != nullptr && node_->is_string();
}

JsonValue JsonValue::operator[](std::string_view member) const {
  if (!isObject()) return {};
  const auto found = node_->find(member);
  if (found == node_->end()) return {};
  return JsonValue(document_, &*found);
}

JsonValue JsonValue::at(std::size_t index) const {
  if (!isArray() || index >= node_->size()) return {};
  return JsonValue(document_, &(*node_)[index]);
}

std::size_t JsonValue::size() const {
  return isArray() ? node_->size() : 0;
}

std::vector<JsonValue> JsonValue::elements() const {
  std::vector<JsonValue> result;
  if (!isArray()) return result;
  result.reserve(node_->size());
  for (const nlohmann::json& element : *node_)
    result.push_back(JsonValue(document_, &element));
  return result;
}

std::optional<std::string> JsonValue::text() const {
  if (!isString()) return std::nullopt;
  return node_->get<std::string>();
}

std::optional<bool> JsonValue::boolean() const {
  if (node_ == nullptr || !node_->is_boolean()) return std::nullopt;
  return node_->get<bool>();
}

std::optional<long long> JsonValue::integer() const {
  if (node_ == nullptr) return std::nullopt;
  if (node_->is_number_integer()) {
    if (node_->is_number_unsigned() &&
        node_->get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)) {
      return std::nullopt;
    }
    return node_->get<long long>();
  }
  return std::nullopt;
}

std::string JsonValue::jsonText() const {
  if (node_ == nullptr) return "null";
  return node_->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace habitaro
