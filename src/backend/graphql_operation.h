#pragma once

// Named GraphQL operations and the argument records the app fills in. What is written here is
// exactly what reaches the backend, so every text goes through one JSON string writer.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace habitaro {

enum class OperationType { Query, Mutation };

std::string_view operationTypeWord(OperationType type);

// An argument's value: absent (written as null), a text, or a list of texts.
using ArgumentValue = std::variant<std::monostate, std::string, std::vector<std::string>>;

struct Argument {
  std::string name;
  ArgumentValue value;
};

// Members in declaration order, which is the order they are written in.
using ArgumentRecord = std::vector<Argument>;

// The record as a compact JSON object without its outer braces and with unquoted member names:
// password:"a\"b",colors:["red"],image:null
std::string writeArgumentList(const ArgumentRecord& record);
void appendArgumentList(std::string& out, const ArgumentRecord& record);

// A text as a GraphQL string value: double quotes around it, and the double quote, the backslash
// and control characters escaped as in JSON.
std::string graphQlString(std::string_view text);

struct GraphQlOperation {
  std::string name;
  OperationType type = OperationType::Query;
  std::string rootField;
  // The fields under the root field, one a line, without the outer braces.
  std::vector<std::string> selection;
  // The arguments of the latest call; each call replaces them completely.
  std::optional<ArgumentRecord> arguments;

  // "mutation name{\n    root(args){\n        field\n    }\n}" with the current arguments.
  std::string text() const;
  // The same text appended to `out`: large arguments (pictures) are written once, in place.
  void appendText(std::string& out) const;
};

}  // namespace habitaro
