/*
 * Builds the table of named GraphQL operations the app sends and finds one by name and type. A
 * selection is a list of text lines put together by the small helpers, so a nested object is the
 * same kind of list with deeper indentation. appOperationCatalogue fills the query and mutation
 * lists in one go, and find then searches the list of the type asked for.
 */
#include "backend/operation_catalogue.h"

#include <initializer_list>

namespace habitaro {
namespace {

using Lines = std::vector<std::string>;

Lines concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A nested selection: "name {", its fields one level deeper, "}".
Lines nested(const std::string& name, const Lines& fields) {
  // Fields that are themselves nested blocks gain four more blanks here. nested("store", {"id"})
  // gives the three lines "store {", "    id" and "}".
  Lines lines{name + " {"};
  for (const std::string& field : fields)
    lines.push_back("    " + field);
  lines.push_back("}");
  return lines;
}

// Filled during start-up, so appOperationCatalogue must not run from another file's static
// initialiser, where this list may still be empty.
const Lines kStoreFields = {"id",    "name",     "description", "image",
                            "phone", "location", "emailStore"};

Lines articleFields() {
  return concat({{"id", "name", "price", "description", "imageArticle", "ArArticle"},
                 nested("StoreOwner", kStoreFields)});
}

Lines storeWithArticles() {
  return concat({kStoreFields, nested("articlesSet", articleFields())});
}

GraphQlOperation operation(std::string name, OperationType type, std::string rootField,
                           Lines selection) {
  return GraphQlOperation{std::move(name), type, std::move(rootField), std::move(selection), {}};
}

}  // namespace

// The pointer leads into the catalogue's own vector: adding to that list or assigning it anew
// leaves the pointer dangling.
GraphQlOperation* OperationCatalogue::find(std::string_view name, OperationType type) {
  auto& list = type == OperationType::Query ? queries : mutations;
  for (GraphQlOperation& candidate : list) {
    if (candidate.name == name) return &candidate;
  }
  return nullptr;
}

OperationCatalogue appOperationCatalogue(std::string endpoint) {
  const auto query = OperationType::Query;
  const auto mutation = OperationType::Mutation;
  const Lines result = {"success", "errors"};
  OperationCatalogue catalogue;
  catalogue.endpoint = std::move(endpoint);
  catalogue.queries = {
      operation("MainArticles", query, "ArticlesRand", articleFields()),
      operation("FilterArticles", query, "FilterAricle", articleFields()),
      operation("StoreRoomArticles", query, "Articles", articleFields()),
      operation("myStoresQuery", query, "me",
                concat({{"pk", "fullName", "email"}, nested("storeSet", storeWithArticles())})),
  };
  // The first text is the key find compares, the third the root field, and they may differ.
  // refreshWith looks up "updateToken" but reads the reply under data.refreshToken.
  catalogue.mutations = {
      operation(
          "loginQuery", mutation, "tokenAuth",
          concat({result, {"token", "refreshToken"}, nested("user", {"pk", "fullName", "email"})})),
      operation("registerQuery", mutation, "register", result),
      operation("sendPasswordResetEmail", mutation, "sendPasswordResetEmail", result),
      operation("updateToken", mutation, "refreshToken",
                concat({{"token", "refreshToken"}, result})),
      operation("addStore", mutation, "addStore", concat({result, nested("store", {"id"})})),
      operation("addArticle", mutation, "AddArticles",
                concat({result, nested("Articles", {"id"})})),
      operation("DeleteMyArticle", mutation, "DeletArticle", {"ok"}),
  };
  return catalogue;
}

}  // namespace habitaro
