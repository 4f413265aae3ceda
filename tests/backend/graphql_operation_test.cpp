/*
 * Pins the GraphQL text that operations are sent as and the rules by which the catalogue finds
 * them. An argument record is written as a list, an operation places that list after its root
 * field, and the catalogue hands out operations by name and type. Texts are compared character by
 * character, so a change in spacing, order or escaping fails here.
 */
#include "backend/graphql_operation.h"

#include <gtest/gtest.h>

#include "backend/operation_catalogue.h"

namespace habitaro {
namespace {

TEST(ArgumentList, WritesMembersInOrderAsJsonValuesWithBareNames) {
  // The last three members keep apart what could be confused: no value becomes null, an empty list
  // [] and an empty string "". Quotes and backslashes inside values are escaped, while the colon
  // in the password passes unchanged.
  const ArgumentRecord record{{"password", std::string("p\"w:1")},
                              {"colors", std::vector<std::string>{"red", "a\\b"}},
                              {"image", std::monostate{}},
                              {"imageArticle", std::vector<std::string>{}},
                              {"email", std::string("")}};
  EXPECT_EQ(writeArgumentList(record),
            R"(password:"p\"w:1",colors:["red","a\\b"],image:null,imageArticle:[],email:"")");
}

TEST(GraphQlOperation, TextHasTheArgumentListOnlyWhenGiven) {
  // The operation's own name and its root field are separate texts. With an empty record, not even
  // the parentheses are written.
  GraphQlOperation operation{
      "DeleteMyArticle", OperationType::Mutation, "DeletArticle", {"ok"}, {}};
  EXPECT_EQ(operation.text(), "mutation DeleteMyArticle{\n    DeletArticle{\n        ok\n    }\n}");
  operation.arguments = ArgumentRecord{{"id", std::string("12")}};
  EXPECT_EQ(operation.text(),
            "mutation DeleteMyArticle{\n    DeletArticle(id:\"12\"){\n        ok\n    }\n}");
}

TEST(OperationCatalogue, FindsByExactNameWithinItsTypeFirstEntryFirst) {
  OperationCatalogue catalogue = appOperationCatalogue("http://backend/graphql");
  EXPECT_EQ(catalogue.endpoint, "http://backend/graphql");
  EXPECT_TRUE(catalogue.token.empty());
  // One lookup differs only in the case of a letter, the other only in the type; either is enough
  // to find nothing.
  EXPECT_EQ(catalogue.find("loginquery", OperationType::Mutation), nullptr);
  EXPECT_EQ(catalogue.find("loginQuery", OperationType::Query), nullptr);
  // A second entry of the same name goes to the end. The lookup must still give the earlier one,
  // whose root field is tokenAuth.
  catalogue.mutations.push_back({"loginQuery", OperationType::Mutation, "other", {"x"}, {}});
  ASSERT_NE(catalogue.find("loginQuery", OperationType::Mutation), nullptr);
  EXPECT_EQ(catalogue.find("loginQuery", OperationType::Mutation)->rootField, "tokenAuth");
}

TEST(OperationCatalogue, HoldsTheElevenOperationsWithTheirRootFields) {
  OperationCatalogue catalogue = appOperationCatalogue();
  // The left name is what the app looks up, the right one the field asked of the backend. Root
  // fields are compared literally, odd spellings included, because they must match the backend's
  // schema.
  const std::pair<const char*, const char*> queries[] = {{"MainArticles", "ArticlesRand"},
                                                         {"FilterArticles", "FilterAricle"},
                                                         {"StoreRoomArticles", "Articles"},
                                                         {"myStoresQuery", "me"}};
  const std::pair<const char*, const char*> mutations[] = {
      {"loginQuery", "tokenAuth"},
      {"registerQuery", "register"},
      {"sendPasswordResetEmail", "sendPasswordResetEmail"},
      {"updateToken", "refreshToken"},
      {"addStore", "addStore"},
      {"addArticle", "AddArticles"},
      {"DeleteMyArticle", "DeletArticle"}};
  for (const auto& [name, root] : queries) {
    const GraphQlOperation* operation = catalogue.find(name, OperationType::Query);
    ASSERT_NE(operation, nullptr) << name;
    EXPECT_EQ(operation->rootField, root);
  }
  for (const auto& [name, root] : mutations) {
    const GraphQlOperation* operation = catalogue.find(name, OperationType::Mutation);
    ASSERT_NE(operation, nullptr) << name;
    EXPECT_EQ(operation->rootField, root);
  }
}

}  // namespace
}  // namespace habitaro
