#pragma once

// Reading glTF JSON objects: members of the wrong type, indices out of range and values out of
// their domain are GltfFaults that name where they were found ("mesh 2 primitive 0: ...").

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gltf/gltf_fault.h"

namespace habitaro::gltf::json {

namespace dom = simdjson::dom;

std::optional<dom::element> member(dom::object object, std::string_view key);
// `key`, when given, is the member the value was found under: failure messages name it after
// `where`, and no text is built when the value is good.
dom::object asObject(dom::element element, const std::string& where, std::string_view key = {});
// The member array's elements, none when the member is absent.
std::vector<dom::element> arrayMember(dom::object object, std::string_view key,
                                      const std::string& where);
std::optional<dom::object> objectMember(dom::object object, std::string_view key,
                                        const std::string& where);

// Integers may be written as integral doubles ("5126.0").
std::int64_t asInteger(dom::element element, const std::string& where, std::string_view key = {});
std::optional<std::int64_t> integerMember(dom::object object, std::string_view key,
                                          const std::string& where);
// A count or offset: absent gives `fallback`, negative is a fault.
std::uint64_t sizeMember(dom::object object, std::string_view key, std::uint64_t fallback,
                         const std::string& where);
std::uint64_t requiredSize(dom::object object, std::string_view key, const std::string& where);
// An index into an array of `count` entries, -1 when absent.
int indexMember(dom::object object, std::string_view key, std::size_t count,
                const std::string& where);
int asIndex(dom::element element, std::size_t count, const std::string& where,
            std::string_view key = {});

double asNumber(dom::element element, const std::string& where, std::string_view key = {});
double numberMember(dom::object object, std::string_view key, double fallback,
                    const std::string& where);
bool boolMember(dom::object object, std::string_view key, bool fallback, const std::string& where);
std::string stringMember(dom::object object, std::string_view key, const std::string& where);
std::optional<std::string_view> optionalString(dom::object object, std::string_view key,
                                               const std::string& where);

// A fixed-length array of numbers, `fallback` when absent.
template <int N>
glm::vec<N, float> vecMember(dom::object object, std::string_view key, glm::vec<N, float> fallback,
                             const std::string& where) {
  const std::optional<dom::element> found = member(object, key);
  if (!found) return fallback;
  dom::array values;
  if (found->get_array().get(values) != simdjson::SUCCESS || values.size() != N) {
    fail(where + ": " + std::string(key) + " is not an array of " + std::to_string(N) + " numbers");
  }
  glm::vec<N, float> result;
  int i = 0;
  for (dom::element value : values)
    result[i++] = static_cast<float>(asNumber(value, where));
  return result;
}

}  // namespace habitaro::gltf::json
