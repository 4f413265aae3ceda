/*
 * Turns simdjson DOM values into checked C++ values for the glTF parser. The as... functions
 * convert one element and throw a GltfFault through fail() when it does not fit. The ...Member
 * functions look a key up with member() first and give a fallback, an empty result or -1 when it
 * is absent. A key that is present with the wrong type is thus a fault and does not fall back.
 */
#include "platform/gltf/gltf_json.h"

#include <cmath>
#include <limits>

namespace habitaro::gltf::json {
namespace {

// Called on the failure paths, so the joined text costs nothing while values are good.
std::string at(const std::string& where, std::string_view key) {
  return key.empty() ? where : where + " " + std::string(key);
}

}  // namespace

std::optional<dom::element> member(dom::object object, std::string_view key) {
  // A JSON null counts as found here, so the typed readers reject it instead of taking their
  // fallback.
  dom::element found;
  if (object.at_key(key).get(found) != simdjson::SUCCESS) return std::nullopt;
  return found;
}

dom::object asObject(dom::element element, const std::string& where, std::string_view key) {
  dom::object object;
  if (element.get_object().get(object) != simdjson::SUCCESS)
    fail(at(where, key) + ": not an object");
  return object;
}

std::vector<dom::element> arrayMember(dom::object object, std::string_view key,
                                      const std::string& where) {
  const std::optional<dom::element> found = member(object, key);
  if (!found) return {};
  dom::array values;
  if (found->get_array().get(values) != simdjson::SUCCESS) {
    fail(where + ": " + std::string(key) + " is not an array");
  }
  // The elements are handles into the parsed document, not copies of its data, so the parser must
  // outlive them. An absent member and an empty array look the same to the caller.
  return std::vector<dom::element>(values.begin(), values.end());
}

std::optional<dom::object> objectMember(dom::object object, std::string_view key,
                                        const std::string& where) {
  const std::optional<dom::element> found = member(object, key);
  if (!found) return std::nullopt;
  return asObject(*found, where, key);
}

std::int64_t asInteger(dom::element element, const std::string& where, std::string_view key) {
  std::int64_t value = 0;
  if (element.get_int64().get(value) == simdjson::SUCCESS) return value;
  double number = 0;
  // An integral double is accepted below 9.0e15, just under 2^53, where a double still holds each
  // integer exactly. So 5126.0 gives 5126, while 5126.5 and 1e16 are faults.
  if (element.get_double().get(number) == simdjson::SUCCESS && std::isfinite(number) &&
      std::floor(number) == number && std::fabs(number) < 9.0e15) {
    return static_cast<std::int64_t>(number);
  }
  fail(at(where, key) + ": not an integer");
}

std::optional<std::int64_t> integerMember(dom::object object, std::string_view key,
                                          const std::string& where) {
  const std::optional<dom::element> found = member(object, key);
  if (!found) return std::nullopt;
  return asInteger(*found, where, key);
}

std::uint64_t sizeMember(dom::object object, std::string_view key, std::uint64_t fallback,
                         const std::string& where) {
  const std::optional<std::int64_t> value = integerMember(object, key, where);
  if (!value) return fallback;
  // Checked before the cast, which would turn -1 into a huge unsigned size.
  if (*value < 0) fail(where + ": " + std::string(key) + " is negative");
  return static_cast<std::uint64_t>(*value);
}

std::uint64_t requiredSize(dom::object object, std::string_view key, const std::string& where) {
  // The presence check comes first, so the fallback 0 below cannot stand in for a missing size.
  if (!member(object, key)) fail(where + ": " + std::string(key) + " is missing");
  return sizeMember(object, key, 0, where);
}

int asIndex(dom::element element, std::size_t count, const std::string& where,
            std::string_view key) {
  const std::int64_t value = asInteger(element, where, key);
  // With 3 entries, 0 to 2 pass and 3 fails; with an empty array each index fails.
  if (value < 0 || static_cast<std::uint64_t>(value) >= count) {
    fail(at(where, key) + ": index " + std::to_string(value) + " out of range (" +
         std::to_string(count) + " entries)");
  }
  return static_cast<int>(value);
}

int indexMember(dom::object object, std::string_view key, std::size_t count,
                const std::string& where) {
  const std::optional<dom::element> found = member(object, key);
  // -1 means absent. A -1 written in the file goes on to asIndex and is a fault.
  if (!found) return -1;
  return asIndex(*found, count, where, key);
}

double asNumber(dom::element element, const std::string& where, std::string_view key) {
  double value = 0;
  if (element.get_double().get(value) != simdjson::SUCCESS) {
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    // Signed comes first; unsigned then covers integers above the int64 maximum. Magnitudes beyond
    // 2^53 may be rounded.
    if (element.get_int64().get(integer) == simdjson::SUCCESS) return static_cast<double>(integer);
    if (element.get_uint64().get(unsignedInteger) == simdjson::SUCCESS) {
      return static_cast<double>(unsignedInteger);
    }
    fail(at(where, key) + ": not a number");
  }
  return value;
}

double numberMember(dom::object object, std::string_view key, double fallback,
                    const std::string& where) {
  const std::optional<dom::element> found = member(object, key);
  if (!found) return fallback;
  return asNumber(*found, where, key);
}

bool boolMember(dom::object object, std::string_view key, bool fallback, const std::string& where) {
  const std::optional<dom::element> found = member(object, key);
  if (!found) return fallback;
  bool value = false;
  // The numbers 0 and 1 are not taken as booleans.
  if (found->get_bool().get(value) != simdjson::SUCCESS) {
    fail(where + ": " + std::string(key) + " is not a boolean");
  }
  return value;
}

std::optional<std::string_view> optionalString(dom::object object, std::string_view key,
                                               const std::string& where) {
  const std::optional<dom::element> found = member(object, key);
  if (!found) return std::nullopt;
  std::string_view value;
  if (found->get_string().get(value) != simdjson::SUCCESS) {
    fail(where + ": " + std::string(key) + " is not a string");
  }
  // The view points into the parsed document and is valid as long as that is; stringMember gives a
  // copy that outlives it.
  return value;
}

std::string stringMember(dom::object object, std::string_view key, const std::string& where) {
  return std::string(optionalString(object, key, where).value_or(std::string_view{}));
}

}  // namespace habitaro::gltf::json
