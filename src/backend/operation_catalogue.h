#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backend/graphql_operation.h"

namespace habitaro {

// The backend endpoint, the access token sent with every request, and the named operations.
struct OperationCatalogue {
  std::string endpoint;
  std::string token;  // empty until a session stores one
  std::vector<GraphQlOperation> queries;
  std::vector<GraphQlOperation> mutations;

  // The first operation with exactly this name in the list of its type; null when there is none.
  GraphQlOperation* find(std::string_view name, OperationType type);
};

// The default endpoint: the reference backend on its usual local port.
inline constexpr std::string_view kDefaultEndpoint = "http://127.0.0.1:8765/graphql";

// The eleven operations the app sends, with selections that cover every member the pages read.
OperationCatalogue appOperationCatalogue(std::string endpoint = std::string(kDefaultEndpoint));

}  // namespace habitaro
