// The picture half of MyApi: remote pictures shown in raw images through a file cache under
// "Textures" in the data directory, one JPEG a URL.

#include <algorithm>
#include <cmath>
#include <span>

#include "backend/my_api.h"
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
  if (iter == 0) {
    if (std::shared_ptr<const Texture> cached = GetTextureFromCache(url)) {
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
  const HttpResult& result = transfer->result();
  if (result.succeeded()) {
    if (std::optional<Texture> decoded =
            decodePicture(result.body, &error, {}, pictureLargestSide)) {
      decoded->name = url;
      // One decoded copy however many widgets show the URL: a copy still shown is used instead.
      const std::shared_ptr<const Texture> picture = pictureMemory().share(
          "download " + url, std::make_shared<const Texture>(std::move(*decoded)));
      // A widget destroyed meanwhile is left alone; the picture is still worth caching.
      if (RawImage* widget = img.get()) widget->texture = picture;
      SetTextureToCache(url, *picture);
      co_return;
    }
    error = "the download is not a picture (" + error + ")";
  } else {
    error = result.error;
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

void MyApi::SetTextureToCache(const std::string& url, const Texture& imgtext) {
  // The file is about to change; what was decoded from it before no longer stands for it.
  pictureMemory().erase(cacheFileName(url));
  auto channel = [](float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  };
  const Rgb8 backdrop{channel(cacheBackdrop.r), channel(cacheBackdrop.g), channel(cacheBackdrop.b)};
  const std::vector<std::uint8_t> jpeg = encodeJpeg(imgtext, kCacheJpegQuality, backdrop);
  // The data directory writes to a temporary name and renames, so a crash never leaves half a
  // picture behind; a name it refuses (an empty one) leaves the URL uncached.
  if (jpeg.empty() || !scene().dataDirectory().writeFileAtomic(cacheFileName(url), jpeg)) {
    scene().log().warning("Could not cache the picture of " + url);
  }
}

std::shared_ptr<const Texture> MyApi::GetTextureFromCache(const std::string& url) {
  const std::string path = cacheFileName(url);
  DataDirectory& directory = scene().dataDirectory();
  if (!directory.exists(path)) return nullptr;
  if (std::shared_ptr<const Texture> kept = pictureMemory().find(path)) return kept;
  std::string error;
  const std::optional<std::vector<std::uint8_t>> bytes =
      directory.readFile(path, cacheFileLimitBytes, &error);
  if (bytes) {
    if (std::optional<Texture> decoded = decodePicture(*bytes, &error, {}, pictureLargestSide)) {
      decoded->name = url;
      auto picture = std::make_shared<const Texture>(std::move(*decoded));
      pictureMemory().insert(path, picture);
      return picture;
    }
  }
  // Treated as absent: the picture is downloaded again and the file replaced.
  scene().log().warning("The cached picture of " + url + " is unusable (" + error +
                        "); downloading it");
  return nullptr;
}

}  // namespace habitaro
