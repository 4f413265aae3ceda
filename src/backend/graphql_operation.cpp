/*
 * Turns a named GraphQL operation and its arguments into text by appending to one string. The
 * operation's text is built around the argument list, which writes names bare and hands each value
 * to a visitor that picks the form for null, text or list. Size hints taken from the same records
 * reserve the buffer first, so a change to the written format should be matched there.
 */
#include "backend/graphql_operation.h"

#include "platform/json/json_string.h"

namespace habitaro {
namespace {

constexpr std::string_view kIndent = "    ";

// Merges the lambdas into one callable, so std::visit stops compiling when an ArgumentValue
// alternative has no handler.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Clang 14 does not deduce aggregate templates by itself yet.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

void appendValue(std::string& out, const ArgumentValue& value) {
  std::visit(Overloaded{[&](std::monostate) { out += "null"; },
                        [&](const std::string& text) { appendJsonString(out, text); },
                        [&](const std::vector<std::string>& texts) {
                          // An empty list comes out as [], distinct from the null of an absent
                          // value.
                          out += '[';
                          for (std::size_t i = 0; i < texts.size(); ++i) {
                            if (i != 0) out += ',';
                            appendJsonString(out, texts[i]);
                          }
                          out += ']';
                        }},
             value);
}

std::size_t valueSizeHint(const ArgumentValue& value) {
  // Text grows a little when escaped; the hint only saves reallocations.
  if (const auto* text = std::get_if<std::string>(&value)) return text->size() + 2;
  if (const auto* texts = std::get_if<std::vector<std::string>>(&value)) {
    // Two brackets, then two quotes and a comma per text: a list holding only red gives 2 + 3 + 3
    // = 8 for the 7 characters of ["red"].
    std::size_t size = 2;
    for (const std::string& text : *texts)
      size += text.size() + 3;
    return size;
  }
  return 4;
}

std::size_t argumentListSizeHint(const ArgumentRecord& record) {
  std::size_t hint = 0;
  for (const Argument& argument : record)
    hint += argument.name.size() + 2 + valueSizeHint(argument.value);
  return hint;
}

}  // namespace

std::string_view operationTypeWord(OperationType type) {
  return type == OperationType::Query ? "query" : "mutation";
}

std::string writeArgumentList(const ArgumentRecord& record) {
  std::string out;
  out.reserve(argumentListSizeHint(record));
  appendArgumentList(out, record);
  return out;
}

void appendArgumentList(std::string& out, const ArgumentRecord& record) {
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i != 0) out += ',';
    out += record[i].name;
    out += ':';
    appendValue(out, record[i].value);
  }
}

std::string graphQlString(std::string_view text) {
  return jsonString(text);
}

std::string GraphQlOperation::text() const {
  std::string out;
  appendText(out);
  return out;
}

void GraphQlOperation::appendText(std::string& out) const {
  std::size_t selectionSize = 0;
  // Each field line adds 8 spaces and a newline, hence 9. The fixed text takes at most 26
  // characters, for a mutation with arguments, so 32 covers it.
  for (const std::string& field : selection)
    selectionSize += field.size() + 9;
  out.reserve(out.size() + name.size() + rootField.size() + selectionSize + 32 +
              (arguments ? argumentListSizeHint(*arguments) : 0));
  out += operationTypeWord(type);
  out += ' ';
  out += name;
  out += "{\n";
  out += kIndent;
  out += rootField;
  if (arguments) {
    out += '(';
    appendArgumentList(out, *arguments);
    out += ')';
  }
  out += "{\n";
  // Nested selections ("StoreOwner {" ... "}") are stored with their own indentation.
  for (const std::string& field : selection) {
    out += kIndent;
    out += kIndent;
    out += field;
    out += '\n';
  }
  out += kIndent;
  out += "}\n}";
}

}  // namespace habitaro
