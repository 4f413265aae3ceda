// The picture half of MyApi: remote pictures shown in raw images through a file cache under
// "Textures" in the data directory, one JPEG a URL.

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>
#include <unordered_map>

#include "backend/my_api.h"
#include "backend/picture_cache_files.h"
#include "platform/data_dir.h"
#include "platform/http/http_client.h"
#include "platform/image/picture_codec.h"
#include "platform/scene.h"
#include "platform/text/replace_all.h"
#include "platform/ui/utf8.h"

namespace habitaro {
namespace {

constexpr std::string_view kCacheFolder = "Textures/";
constexpr int kLastAttempt = 3;
// Of the name's readable part; with the hash the name stays far below any file system's limit.
constexpr std::size_t kReadableNameBytes = 96;

// Counts a picture as under way for as long as its routine's frame lives.
class PictureUnderWay {
 public:
  explicit PictureUnderWay(int& count) : count_(&count) { ++*count_; }
  PictureUnderWay(const PictureUnderWay&) = delete;
  PictureUnderWay& operator=(const PictureUnderWay&) = delete;
  ~PictureUnderWay() { --*count_; }

 private:
  int* count_;
};

}  // namespace

std::string MyApi::cacheFileName(const std::string& url) {
  return std::string(kCacheFolder) + urlToFileName(url);
}

std::string MyApi::urlToFileName(std::string url) {
  // The readable part alone would give URLs that differ only in "/", ".", ":" or blanks one
  // file, so one item could show another's picture; the hash of the whole URL tells them apart.
  const std::string hash = urlHash(url);
  for (std::string_view part : {"/", " ", ".", ":", "https", "http"})
    url = replaceAll(url, part, "");
  // File names have a length limit; the hash keeps a shortened name apart from the others.
  if (url.size() > kReadableNameBytes) {
    std::size_t keep = kReadableNameBytes;
    while (keep > 0 && isUtf8Continuation(static_cast<unsigned char>(url[keep])))
      --keep;
    url.resize(keep);
  }
  return url + "-" + hash;
}

std::string MyApi::urlHash(std::string_view url) {
  // 64-bit FNV-1a: the same name on every device and every run, unlike std::hash.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : url) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string text(16, '0');
  for (int digit = 15; digit >= 0; --digit, hash >>= 4)
    text[static_cast<std::size_t>(digit)] = kHex[hash & 0xF];
  return text;
}

Routine MyApi::GetImageForObject(Ref<RawImage> img, std::string url, int iter) {
  const PictureUnderWay busy(picturesInProgress_);
  if (iter == 0) {
    std::shared_ptr<const Texture> cached;
    co_await readFromCache(url, cached);
    if (cached) {
      if (RawImage* widget = img.get()) widget->texture = std::move(cached);
      co_return;
    }
  }
  scene().log().info("dowloading image.");
  HttpRequest request;
  request.url = url;
  request.maxResponseBytes = pictureResponseLimitBytes;
  request.maxRunningPerHost = pictureDownloadsPerHost;
  request.lowSpeed = pictureLowSpeedLimit;
  std::shared_ptr<HttpTransfer> transfer = scene().http().send(std::move(request));
  co_await transfer->finished();

  std::string error;
  if (transfer->result().succeeded()) {
    std::shared_ptr<const Texture> decoded;
    co_await decodeDownload(transfer->takeResult().body, url, decoded, error);
    if (decoded) {
      // One decoded copy however many widgets show the URL: a copy still shown is used instead.
      const std::shared_ptr<const Texture> picture =
          pictureMemory().share("download " + url, std::move(decoded));
      // A widget destroyed meanwhile is left alone; the picture is still worth caching.
      if (RawImage* widget = img.get()) widget->texture = picture;
      writeToCache(url, picture);
      co_return;
    }
    error = "the download is not a picture (" + error + ")";
  } else {
    error = transfer->result().error;
  }
  transfer.reset();
  scene().log().warning("iter:" + std::to_string(iter) + error + "\nurl was:" + url + "-");
  if (iter < kLastAttempt) {
    // Retries belong to MyApi, which lives as long as the app, not to the first caller.
    startRoutine(GetImageForObject(std::move(img), std::move(url), iter + 1));
    co_return;
  }
  if (RawImage* widget = img.get()) widget->texture = ErrorImg;
}

PictureMemoryCache& MyApi::pictureMemory() {
  if (!pictureMemory_)
    pictureMemory_ = std::make_unique<PictureMemoryCache>(pictureMemoryBudgetBytes);
  return *pictureMemory_;
}

Routine MyApi::decodeDownload(std::vector<std::uint8_t> body, std::string url,
                              std::shared_ptr<const Texture>& decoded, std::string& error) {
  auto outcome = std::make_shared<DecodedPicture>();
  JobPool& pool = scene().jobs();
  JobHandle job =
      pool.submit(JobPriority::VisibleNow,
                  [outcome, body = std::move(body), url, side = pictureLargestSide, pool = &pool](
                      std::stop_token) { *outcome = decodePictureBytes(body, url, side, {pool}); });
  co_await waitUntil([&job] { return job.finished(); });
  decoded = std::move(outcome->picture);
  error = job.state() == JobState::Failed ? job.error() : outcome->error;
}

Routine MyApi::readFromCache(std::string url, std::shared_ptr<const Texture>& found) {
  const std::string path = cacheFileName(url);
  // What a read shows is the file as the last write left it.
  while (cacheWritePending(path))
    co_await nextFrame();
  DataDirectory& directory = scene().dataDirectory();
  if (!directory.exists(path)) co_return;
  if ((found = pictureMemory().find(path))) co_return;
  const std::uint64_t writesBefore = cacheWritesStarted_;
  auto outcome = std::make_shared<DecodedPicture>();
  JobPool& pool = scene().jobs();
  JobHandle job =
      pool.submit(JobPriority::VisibleNow,
                  [outcome, directory = &directory, path, url, limit = cacheFileLimitBytes,
                   side = pictureLargestSide, pool = &pool](std::stop_token) {
                    *outcome = readCacheFile(*directory, path, limit, url, side, {pool});
                  });
  co_await waitUntil([&job] { return job.finished(); });
  if (job.state() == JobState::Failed) outcome->error = job.error();
  if (outcome->picture) {
    // A write of the file since the read began made what was read old: shown, not kept.
    if (cacheWritesStarted_ == writesBefore) pictureMemory().insert(path, outcome->picture);
    found = std::move(outcome->picture);
    co_return;
  }
  // Treated as absent: the picture is downloaded again and the file replaced.
  scene().log().warning("The cached picture of " + url + " is unusable (" + outcome->error +
                        "); downloading it");
}

void MyApi::SetTextureToCache(const std::string& url, const Texture& imgtext) {
  writeToCache(url, std::make_shared<const Texture>(imgtext));
}

// Writes of one file may overlap (the same URL shown twice, a write and its retry): each job
// encodes on its own, then writes only while it is still the newest of its file, under one lock
// for all, so the file ends as the last SetTextureToCache left it whatever order the jobs end in.
struct MyApi::CacheWriteOrder {
  std::mutex writing;
  std::uint64_t lastStarted = 0;
  std::unordered_map<std::string, std::uint64_t> newest;  // by file, while a write is pending
};

void MyApi::writeToCache(const std::string& url, std::shared_ptr<const Texture> picture) {
  const std::string path = cacheFileName(url);
  // The file is about to change; what was decoded from it before no longer stands for it.
  pictureMemory().erase(path);
  ++cacheWritesStarted_;
  if (!cacheWriteOrder_) cacheWriteOrder_ = std::make_shared<CacheWriteOrder>();
  std::uint64_t order = 0;
  {
    std::lock_guard lock(cacheWriteOrder_->writing);
    order = ++cacheWriteOrder_->lastStarted;
    cacheWriteOrder_->newest[path] = order;
  }
  auto channel = [](float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  };
  const Rgb8 backdrop{channel(cacheBackdrop.r), channel(cacheBackdrop.g), channel(cacheBackdrop.b)};
  auto written = std::make_shared<bool>(false);
  JobHandle job = scene().jobs().submit(
      JobPriority::Background,
      [picture = std::move(picture), backdrop, path, order, written, writes = cacheWriteOrder_,
       directory = &scene().dataDirectory()](std::stop_token) {
        const std::vector<std::uint8_t> jpeg = encodeJpeg(*picture, kCacheJpegQuality, backdrop);
        std::lock_guard lock(writes->writing);
        const auto newest = writes->newest.find(path);
        if (newest == writes->newest.end() || newest->second != order) {
          *written = true;  // a newer write has the file
          return;
        }
        writes->newest.erase(newest);
        // The data directory writes to a temporary name and renames, so a crash never leaves
        // half a picture behind; a name it refuses (an empty one) leaves the URL uncached.
        *written = !jpeg.empty() && directory->writeFileAtomic(path, jpeg);
      });
  cacheWrites_.push_back({path, url, std::move(written), std::move(job)});
  if (!cacheWriteWatch_.running()) cacheWriteWatch_ = startRoutine(finishCacheWrites());
}

bool MyApi::cacheWritePending(const std::string& name) const {
  return std::any_of(cacheWrites_.begin(), cacheWrites_.end(), [&](const CacheWrite& write) {
    return write.name == name && !write.job.finished();
  });
}

Routine MyApi::finishCacheWrites() {
  while (!cacheWrites_.empty()) {
    co_await nextFrame();
    std::erase_if(cacheWrites_, [&](const CacheWrite& write) {
      if (!write.job.finished()) return false;
      if (!*write.written || write.job.state() != JobState::Done) {
        scene().log().warning("Could not cache the picture of " + write.url);
      }
      return true;
    });
  }
}

void MyApi::onDestroy() {
  // Queued writes run here rather than being dropped: the app is ending, the pictures stay.
  for (CacheWrite& write : cacheWrites_)
    write.job.wait();
  cacheWrites_.clear();
}

std::shared_ptr<const Texture> MyApi::GetTextureFromCache(const std::string& url) {
  const std::string path = cacheFileName(url);
  for (CacheWrite& write : cacheWrites_) {
    if (write.name == path) write.job.wait();
  }
  DataDirectory& directory = scene().dataDirectory();
  if (!directory.exists(path)) return nullptr;
  if (std::shared_ptr<const Texture> kept = pictureMemory().find(path)) return kept;
  DecodedPicture read = readCacheFile(directory, path, cacheFileLimitBytes, url, pictureLargestSide,
                                      {&scene().jobs()});
  if (read.picture) {
    pictureMemory().insert(path, read.picture);
    return read.picture;
  }
  // Treated as absent: the picture is downloaded again and the file replaced.
  scene().log().warning("The cached picture of " + url + " is unusable (" + read.error +
                        "); downloading it");
  return nullptr;
}

}  // namespace habitaro
