#include "backend/my_api.h"

#include <utility>

#include "backend/coordinate_text.h"
#include "platform/http/http_client.h"
#include "platform/json/json_string.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

// The closing text of the three store lookups written by hand, after their last argument.
constexpr std::string_view kStoreLookupSelection =
    " ){\n             id\n        name\n        description\n        image\n        phone\n"
    "             location\n        emailStore\n    }\n}";

}  // namespace

void MyApi::start() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
}

void MyApi::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  arapi.remap(remap);
}

GraphQlOperation* MyApi::prepare(const char* name, OperationType type,
                                 std::optional<ArgumentRecord> arguments) {
  GraphQlOperation* operation = MyReference.find(name, type);
  if (!operation) {
    scene().log().error(std::string("The operation catalogue has no ") +
                        std::string(operationTypeWord(type)) + " named \"" + name +
                        "\"; nothing sent");
    return nullptr;
  }
  operation->arguments = std::move(arguments);
  return operation;
}

void MyApi::send(const char* name, OperationType type, std::optional<ArgumentRecord> arguments,
                 ResponseCallback callback) {
  if (GraphQlOperation* operation = prepare(name, type, std::move(arguments))) {
    post(type, operation->text(), std::move(callback));
  }
}

void MyApi::post(OperationType type, std::string_view queryText, ResponseCallback callback) {
  // The text and the token are fixed into the request now; a later call of the same operation
  // cannot change it.
  HttpRequest request;
  request.method = "POST";
  // A mutation (a sign-in, a new store, a deletion) must reach the backend once: it never rides
  // a kept-alive connection, on which a dropped connection would make it go out again.
  request.connection =
      type == OperationType::Mutation ? ConnectionUse::Fresh : ConnectionUse::Shared;
  request.lowSpeed = backendLowSpeedLimit;
  request.url = MyReference.endpoint;
  request.headers.push_back({"Content-Type", "application/json"});
  if (!MyReference.token.empty()) {
    request.headers.push_back({"Authorization", "JWT " + MyReference.token});
  }
  request.body.reserve(queryText.size() + queryText.size() / 16 + 16);
  request.body += "{\"query\":";
  appendJsonString(request.body, queryText);
  request.body += '}';
  request.maxResponseBytes = backendResponseLimitBytes;
  startRoutine(postRoutine(std::move(request), std::move(callback)));
}

Routine MyApi::postRoutine(HttpRequest request, ResponseCallback callback) {
  std::shared_ptr<HttpTransfer> transfer = scene().http().send(std::move(request));
  ++postedRequests_;
  co_await transfer->finished();
  // Every response is passed on, whatever its status; only a missing one becomes the empty text.
  std::string response;
  if (transfer->result().responded()) {
    const std::vector<std::uint8_t>& body = transfer->result().body;
    // With room to spare, the page's JSON parse reads the answer where it is.
    response.reserve(body.size() + JsonValue::kParsePadding);
    response.assign(body.begin(), body.end());
  }
  transfer.reset();
  callback(response);
}

void MyApi::Login(const std::string& email_, const std::string& password_,
                  ResponseCallback callback) {
  // Masked from now on, in the request logged and in any answer that echoes it.
  scene().log().addSecret(password_);
  send("loginQuery", OperationType::Mutation,
       ArgumentRecord{{"password", password_}, {"email", email_}}, std::move(callback));
}

void MyApi::Register(const std::string& fullName_, const std::string& email_,
                     const std::string& password1_, const std::string& password2_,
                     const std::string& phone_, ResponseCallback callback) {
  scene().log().addSecret(password1_);
  scene().log().addSecret(password2_);
  send("registerQuery", OperationType::Mutation,
       ArgumentRecord{{"password1", password1_},
                      {"password2", password2_},
                      {"fullName", fullName_},
                      {"email", email_},
                      {"phone", phone_},
                      {"username", email_}},
       std::move(callback));
}

void MyApi::ResetPasswordQuery(const std::string& email_, ResponseCallback callback) {
  send("sendPasswordResetEmail", OperationType::Mutation, ArgumentRecord{{"email", email_}},
       std::move(callback));
}

void MyApi::GetMainArticles(ResponseCallback callback) {
  send("MainArticles", OperationType::Query, std::nullopt, std::move(callback));
}

void MyApi::GetMainArticles(const std::string& collection_, ResponseCallback callback) {
  send("FilterArticles", OperationType::Query, ArgumentRecord{{"collection", collection_}},
       std::move(callback));
}

void MyApi::GetRoomArticles(const std::string& roomType, const std::string& storeId,
                            ResponseCallback callback) {
  send("StoreRoomArticles", OperationType::Query,
       ArgumentRecord{{"id", storeId}, {"collection", roomType}}, std::move(callback));
}

void MyApi::GetMyStores(ResponseCallback callback) {
  send("myStoresQuery", OperationType::Query, std::nullopt, std::move(callback));
}

std::string MyApi::profilePk() const {
  const std::optional<long long> pk = profileUser["pk"].integer();
  return pk ? std::to_string(*pk) : std::string();
}

void MyApi::CreateNewStore(const std::string& StoreName_, const std::string& emailStore_,
                           const std::string& phone_, const std::string& description_,
                           const std::string& address_, const std::string& lonStore_,
                           const std::string& latStore_, const std::string& img_,
                           ResponseCallback callback) {
  GraphQlOperation* operation = prepare("addStore", OperationType::Mutation,
                                        ArgumentRecord{{"description", description_},
                                                       {"name", StoreName_},
                                                       {"emailStore", emailStore_},
                                                       {"location", address_},
                                                       {"latStore", latStore_},
                                                       {"lonStore", lonStore_},
                                                       {"ownerId", profilePk()},
                                                       {"phone", phone_},
                                                       {"image", img_}});
  if (!operation) return;
  scene().log().info("queryData: " + writeArgumentList(*operation->arguments));
  post(OperationType::Mutation, operation->text(), std::move(callback));
}

void MyApi::CreateNewArticle(const std::string& storeId_, const std::string& ArticleName_,
                             const std::string& collection_, const std::string& price_,
                             const std::string& description_, const std::vector<std::string>& imgs_,
                             ResponseCallback callback) {
  // The pictures make this request large. Their text goes into the buffers of the previous
  // call's pictures, and the operation's text into a buffer kept for it, so that a new article
  // reuses memory rather than taking fresh pages from the system for each copy.
  std::vector<std::string> pictures = takeArticlePictureBuffers();
  std::size_t count = 0;
  for (const std::string& picture : imgs_) {
    if (picture.empty()) continue;
    if (count == pictures.size()) pictures.emplace_back();
    pictures[count++].assign(picture);
  }
  pictures.resize(count);
  ArgumentRecord arguments;
  arguments.reserve(9);
  arguments.push_back({"ArArticle", std::string("ar")});
  arguments.push_back({"colors", std::vector<std::string>{"red"}});
  arguments.push_back({"StoreOwnerId", storeId_});
  arguments.push_back({"userid", profilePk()});
  arguments.push_back({"name", ArticleName_});
  arguments.push_back({"collection", collection_});
  arguments.push_back({"price", price_});
  arguments.push_back({"description", description_});
  arguments.push_back({"imageArticle", std::move(pictures)});
  GraphQlOperation* operation =
      prepare("addArticle", OperationType::Mutation, std::move(arguments));
  if (!operation) return;
  // Written once, logged with its prefix, and then posted without the prefix.
  constexpr std::string_view kPrefix = "newArticle query Data: ";
  std::string& line = articleTextBuffer_;
  line.assign(kPrefix);
  operation->appendText(line);
  scene().log().info(line);
  post(OperationType::Mutation, std::string_view(line).substr(kPrefix.size()), std::move(callback));
  // The buffer is kept for the next article, not the text: a request's pictures are not held
  // after it went out.
  line.clear();
}

std::vector<std::string> MyApi::takeArticlePictureBuffers() {
  GraphQlOperation* operation = MyReference.find("addArticle", OperationType::Mutation);
  if (!operation || !operation->arguments) return {};
  for (Argument& argument : *operation->arguments) {
    auto* pictures = std::get_if<std::vector<std::string>>(&argument.value);
    if (argument.name == "imageArticle" && pictures) return std::move(*pictures);
  }
  return {};
}

void MyApi::DeleteMyArticle(const std::string& id_, ResponseCallback callback) {
  send("DeleteMyArticle", OperationType::Mutation, ArgumentRecord{{"id", id_}},
       std::move(callback));
}

void MyApi::GetStores(float lonUser_, float latUser_, ResponseCallback callback) {
  postStoresLookup("", lonUser_, latUser_, std::move(callback));
}

void MyApi::GetStores(const std::string& q, float lonUser_, float latUser_,
                      ResponseCallback callback) {
  postStoresLookup("search :" + graphQlString(q) + ", ", lonUser_, latUser_, std::move(callback));
}

void MyApi::postStoresLookup(const std::string& searchArgument, float lonUser_, float latUser_,
                             ResponseCallback callback) {
  const std::string lon = coordinateText(lonUser_);
  const std::string lat = coordinateText(latUser_);
  scene().log().info("Getting for gps data:" + lon + "@" + lat + "@");
  post(OperationType::Query,
       "query storesQuery{\n    stors(  " + searchArgument + "lonUser :\"" + lon +
           "\", latUser :\"" + lat + "\"" + std::string(kStoreLookupSelection),
       std::move(callback));
}

void MyApi::GetOneStore(const std::string& id_, ResponseCallback callback) {
  // The id comes from a record, so it is written as a string value: a quote inside it cannot end
  // the string and add to the query. Ordinary ids come out exactly as before.
  post(OperationType::Query,
       "query GetOneStore{\n    OneStore( id :" + graphQlString(id_) +
           std::string(kStoreLookupSelection),
       std::move(callback));
}

JsonValue MyApi::parseAnswer(const std::string& answer, std::string* error) {
  return answerParsers_->parse(answer, error);
}

JsonValue parseAnswer(MyApi* api, const std::string& answer, std::string* error) {
  return api ? api->parseAnswer(answer, error) : JsonValue::parse(answer, error);
}

}  // namespace habitaro
