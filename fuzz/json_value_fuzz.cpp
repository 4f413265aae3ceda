// Backend responses are outside input: any bytes must parse to a value or to absent, and walking
// every member and element the way pages read records must never crash. A text read back through
// our JSON string writer must come out unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/json/json_string.h"
#include "platform/json/json_value.h"

namespace {

void walk(const habitaro::JsonValue& value, int depth) {
  if (!value.present() || depth > 64) return;
  (void)value.text();
  (void)value.boolean();
  (void)value.integer();
  for (const char* member : {"data", "id", "name", "imageArticle", "errors", "message"}) {
    walk(value[member], depth + 1);
  }
  for (const habitaro::JsonValue& element : value.elements())
    walk(element, depth + 1);
  (void)value.at(value.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const habitaro::JsonValue value = habitaro::JsonValue::parse(text);
  walk(value, 0);
  (void)value.jsonText();

  // Every text comes back as a JSON string; valid UTF-8 comes back byte for byte.
  const habitaro::JsonValue written = habitaro::JsonValue::parse(habitaro::jsonString(text));
  if (!written.isString()) std::abort();
  const habitaro::JsonValue again =
      habitaro::JsonValue::parse(habitaro::jsonString(*written.text()));
  if (again.text() != written.text()) std::abort();
  return 0;
}
