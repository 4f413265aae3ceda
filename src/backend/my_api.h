#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "backend/ar_article_loader.h"
#include "backend/operation_catalogue.h"
#include "backend/picture_memory_cache.h"
#include "platform/component.h"
#include "platform/http/http_client.h"
#include "platform/jobs/job_pool.h"
#include "platform/json/json_parser_pool.h"
#include "platform/json/json_value.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/ui/color.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/texture.h"

namespace habitaro {

class UIManager;

// Receives the complete response body, or the empty text when no response arrived.
using ResponseCallback = std::function<void(const std::string& response)>;

// The only place that talks to the backend: sends the named operations with the access token,
// keeps the session in the preferences, and loads pictures through a file cache. Found through
// the tag "myApi". Every operation returns at once; its callback runs in a later frame.
class MyApi : public Component {
 public:
  static constexpr const char* kTag = "myApi";
  static constexpr const char* kSessionNotSavedToast =
      "Your session could not be saved on this device: you will have to sign in again next time.";

  OperationCatalogue MyReference = appOperationCatalogue();
  Ref<UIManager> uim;
  // The model dispatcher, for pages that show an article's 3D model.
  Ref<ArArticleLoader> arapi;
  JsonValue profileUser;
  std::string currentToken_;
  std::shared_ptr<const Texture> ErrorImg;
  // The cache keeps JPEG files, which have no transparency: what a picture shows through its
  // clear parts is flattened onto this colour, the surface of the cards that show it.
  Color cacheBackdrop = kColorWhite;

  // Largest backend answer and picture accepted; a bigger one counts as no response.
  std::size_t backendResponseLimitBytes = std::size_t{64} << 20;
  std::size_t pictureResponseLimitBytes = std::size_t{64} << 20;
  // A backend answer slower than this ends as no response (the empty text), so a server that
  // drips its answer cannot keep the loading overlay up and Back refused for ever.
  LowSpeedLimit backendLowSpeedLimit{.bytesPerSecond = 1024, .seconds = 30};
  // Pictures read from cache files are also kept decoded, up to this many bytes of pixels.
  std::size_t pictureMemoryBudgetBytes = std::size_t{64} << 20;
  // Pictures are kept at most this many pixels a side, about the width of a phone's screen: no
  // widget shows one larger, and an 8000x8000 download would otherwise hold 256 MB.
  int pictureLargestSide = 1024;
  // A cache file larger than this is not read (it is downloaded again and replaced); what the
  // cache writes stays far below it.
  std::size_t cacheFileLimitBytes = std::size_t{16} << 20;
  // Picture downloads running at once to one host; the rest wait their turn.
  std::size_t pictureDownloadsPerHost = 4;
  LowSpeedLimit pictureLowSpeedLimit{.bytesPerSecond = 1024, .seconds = 30};

  void start() override;

  // Backend operations.
  void Login(const std::string& email_, const std::string& password_, ResponseCallback callback);
  void Register(const std::string& fullName_, const std::string& email_,
                const std::string& password1_, const std::string& password2_,
                const std::string& phone_, ResponseCallback callback);
  void ResetPasswordQuery(const std::string& email_, ResponseCallback callback);
  void GetMainArticles(ResponseCallback callback);
  void GetMainArticles(const std::string& collection_, ResponseCallback callback);
  void GetRoomArticles(const std::string& roomType, const std::string& storeId,
                       ResponseCallback callback);
  void GetMyStores(ResponseCallback callback);
  void CreateNewStore(const std::string& StoreName_, const std::string& emailStore_,
                      const std::string& phone_, const std::string& description_,
                      const std::string& address_, const std::string& lonStore_,
                      const std::string& latStore_, const std::string& img_,
                      ResponseCallback callback);
  void CreateNewArticle(const std::string& storeId_, const std::string& ArticleName_,
                        const std::string& collection_, const std::string& price_,
                        const std::string& description_, const std::vector<std::string>& imgs_,
                        ResponseCallback callback);
  void DeleteMyArticle(const std::string& id_, ResponseCallback callback);
  void GetStores(float lonUser_, float latUser_, ResponseCallback callback);
  void GetStores(const std::string& q, float lonUser_, float latUser_, ResponseCallback callback);
  void GetOneStore(const std::string& id_, ResponseCallback callback);

  // Session.
  void updateTokensLocally(const std::string& token, const std::string& refreshToken);
  void UpdateProfileUserLoacally(const JsonValue& user);
  bool LoadSavedProfileUser();
  bool IsLogedIn();
  void LogOut();
  void updateToken(std::function<void()> callback);
  void updateToken(const std::string& refreshToken_);

  // Pictures. Run GetImageForObject as a routine of the calling component with iter 0. The
  // decodes (of the cache file, of the download) and the cache's JPEG encode and write run as
  // jobs of the scene's pool; the widget gets its picture in the frame after its job ends.
  Routine GetImageForObject(Ref<RawImage> img, std::string url, int iter);
  // Writes the cache file of `url` as a background job (the picture is copied for it) and
  // returns at once; a read of the same URL, here or in GetImageForObject, waits for the write.
  void SetTextureToCache(const std::string& url, const Texture& imgtext);
  // Reads and decodes the cache file on the calling thread (after any write of it under way):
  // for callers that need the answer now. GetImageForObject reads through a job instead.
  std::shared_ptr<const Texture> GetTextureFromCache(const std::string& url);
  // Whether a picture is being fetched, decoded or written to the cache.
  bool picturesBusy() const { return picturesInProgress_ > 0 || !cacheWrites_.empty(); }
  // The cache files still being written are finished before MyApi goes.
  void onDestroy() override;
  // The URL without "/", " ", ".", ":", "https" and "http" (at most 96 bytes of it), then "-"
  // and a 16-digit hash of the whole URL, so that no two URLs share a file.
  static std::string urlToFileName(std::string url);
  static std::string urlHash(std::string_view url);
  // The cache file of a picture, in the data folder, and the JPEG quality it is written with.
  static std::string cacheFileName(const std::string& url);
  static constexpr int kCacheJpegQuality = 100;

  // Requests posted to the backend since the app started.
  std::uint64_t postedRequests() const { return postedRequests_; }

  // Reads a backend answer with the parsers kept for answers: a page's large list is parsed into
  // memory an earlier answer left, not memory fresh from the system (JsonParserPool).
  JsonValue parseAnswer(const std::string& answer, std::string* error = nullptr);

  void remapRefs(const EntityRemap& remap) override;

 private:
  // The named operation with its arguments filled in (when given), ready to be posted; null, with
  // an error logged, when the catalogue has no such operation.
  GraphQlOperation* prepare(const char* name, OperationType type,
                            std::optional<ArgumentRecord> arguments);
  // The stores query by position, with the search argument (and its comma) first when given.
  void postStoresLookup(const std::string& searchArgument, float lonUser_, float latUser_,
                        ResponseCallback callback);
  // Posts `queryText`, written into the request at once; mutations go out on a fresh connection
  // each.
  void post(OperationType type, std::string_view queryText, ResponseCallback callback);
  Routine postRoutine(HttpRequest request, ResponseCallback callback);
  // The picture texts of the previous new article, taken out of its operation's arguments, whose
  // memory the next one's pictures reuse.
  std::vector<std::string> takeArticlePictureBuffers();
  void send(const char* name, OperationType type, std::optional<ArgumentRecord> arguments,
            ResponseCallback callback);
  void refreshWith(const std::string& refreshToken, std::function<void()> onSuccess,
                   bool withUserFeedback);
  std::string profilePk() const;
  // Shows kSessionNotSavedToast the first time the session could not be saved.
  void tellIfNotSaved(bool saved);

  PictureMemoryCache& pictureMemory();
  // The cache file of `url`, or none, into `found`, decoded by a job.
  Routine readFromCache(std::string url, std::shared_ptr<const Texture>& found);
  // A download's bytes decoded by a job into `decoded`; `error` says why not.
  Routine decodeDownload(std::vector<std::uint8_t> body, std::string url,
                         std::shared_ptr<const Texture>& decoded, std::string& error);
  void writeToCache(const std::string& url, std::shared_ptr<const Texture> picture);
  bool cacheWritePending(const std::string& name) const;
  // Drops the writes that have ended, once a frame, and logs those that failed.
  Routine finishCacheWrites();

  std::uint64_t postedRequests_ = 0;
  bool toldSessionNotSaved_ = false;
  std::unique_ptr<PictureMemoryCache> pictureMemory_;
  int picturesInProgress_ = 0;
  // A cache file being written by a job; `written` tells how it went once the job has ended.
  struct CacheWrite {
    std::string name;
    std::string url;
    std::shared_ptr<bool> written;
    JobHandle job;
  };
  std::list<CacheWrite> cacheWrites_;
  // Which write of each file is the newest, shared with the write jobs (see writeToCache).
  struct CacheWriteOrder;
  std::shared_ptr<CacheWriteOrder> cacheWriteOrder_;
  std::uint64_t cacheWritesStarted_ = 0;
  RoutineHandle cacheWriteWatch_;
  // Where a new article's operation text is written (see CreateNewArticle).
  std::string articleTextBuffer_;
  std::shared_ptr<JsonParserPool> answerParsers_ = std::make_shared<JsonParserPool>();
};

// `api`'s parseAnswer, or JsonValue::parse where a page has no MyApi.
JsonValue parseAnswer(MyApi* api, const std::string& answer, std::string* error = nullptr);

}  // namespace habitaro
