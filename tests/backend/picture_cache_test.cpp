// Pictures through MyApi: the file cache, retries and the error picture.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>

#include "backend/my_api.h"
#include "platform/data_dir.h"
#include "platform/image/picture_codec.h"
#include "support/app_fixture.h"
#include "support/test_http_server.h"
#include "support/test_pictures.h"

namespace habitaro {
namespace {

using testing::TestHttpRequest;
using testing::TestHttpResponse;

// Stands for a page or list item: the first attempt is a routine of its own.
class PictureCaller : public Component {};

// Squares of 8 pixels in two colours with one alpha throughout; at 8 pixels a side only the dark
// colour is left. The tests use different sizes so that the width tells which picture a widget
// shows.
Texture checkerboard(int size, std::uint8_t alpha) {
  Texture picture;
  picture.width = size;
  picture.height = size;
  picture.rgba.resize(std::size_t(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      std::uint8_t* pixel = &picture.rgba[(std::size_t(y) * size + x) * 4];
      const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
      pixel[0] = dark ? 40 : 220;
      pixel[1] = 120;
      pixel[2] = dark ? 200 : 30;
      pixel[3] = alpha;
    }
  }
  return picture;
}

// Built from a pair of iterators because PNG data contains zero bytes, which would cut short a C
// string.
std::string pngBody(const Texture& picture) {
  const std::vector<std::uint8_t> png = encodePng(picture);
  return std::string(png.begin(), png.end());
}

// Each test gets its own server, a caller that runs the loading routine and a widget to show the
// result. The tests judge the picture path by four things: the widget's texture, the number of
// requests, the cache file and the log.
class PictureCacheTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    launch();
    GameObject& item = scene().createObject("item");
    caller_ = &item.addComponent<PictureCaller>();
    // The widget sits on a child object, so a test can destroy it while the caller and its routine
    // live on.
    GameObject& picture = scene().createObject("picture", &item);
    widget_ = &picture.addComponent<RawImage>();
  }

  // Shows `url` in the widget as a page does, and waits until every attempt has ended.
  void show(const std::string& url) {
    caller_->startRoutine(api().GetImageForObject(widget_, url, 0));
    ASSERT_TRUE(settle());
  }
  std::string cacheName(const std::string& url) { return MyApi::cacheFileName(url); }
  // One line per failed attempt, in log order. Searching backwards from position 0 can only match
  // at the start, which makes it a prefix test.
  std::vector<std::string> failureLines() {
    std::vector<std::string> lines;
    for (const std::string& text : logTexts()) {
      if (text.rfind("iter:", 0) == 0) lines.push_back(text);
    }
    return lines;
  }

  testing::TestHttpServer server_;
  PictureCaller* caller_ = nullptr;
  RawImage* widget_ = nullptr;
};

TEST_F(PictureCacheTest, FirstDisplayDownloadsAndCachesSecondComesFromTheFile) {
  server_.route("/media/sofa.png", TestHttpResponse::text(200, pngBody(checkerboard(32, 255))));
  const std::string url = server_.url("/media/sofa.png");
  show(url);
  ASSERT_NE(widget_->texture, nullptr);
  EXPECT_EQ(widget_->texture->width, 32);
  EXPECT_EQ(server_.requestCount(), 1u);
  const auto file = scene().dataDirectory().readFile(cacheName(url));
  ASSERT_TRUE(file.has_value());
  ASSERT_GE(file->size(), 3u);
  EXPECT_EQ((*file)[0], 0xFF);  // a JPEG, whatever the download was
  EXPECT_EQ((*file)[1], 0xD8);

  // Cleared so that the second display has to set it again; an unchanged request count then shows
  // that the picture came from the file.
  widget_->texture = nullptr;
  show(url);
  ASSERT_NE(widget_->texture, nullptr);
  EXPECT_EQ(widget_->texture->width, 32);
  EXPECT_EQ(server_.requestCount(), 1u) << "a cached picture needs no request";
}

TEST_F(PictureCacheTest, FourFailuresEndWithTheErrorPictureAndNoCacheFile) {
  server_.route("/missing.png", TestHttpResponse::text(404, "not here"));
  const std::string url = server_.url("/missing.png");
  show(url);
  // The first attempt and three retries, which the log numbers from 0 to 3.
  EXPECT_EQ(server_.requestCount(), 4u);
  EXPECT_EQ(widget_->texture, api().ErrorImg);
  const std::vector<std::string> lines = failureLines();
  ASSERT_EQ(lines.size(), 4u);
  for (int iter = 0; iter < 4; ++iter) {
    EXPECT_EQ(lines[iter].rfind("iter:" + std::to_string(iter), 0), 0u) << lines[iter];
    EXPECT_NE(lines[iter].find("\nurl was:" + url + "-"), std::string::npos) << lines[iter];
  }
  // The error picture must not be stored under this URL, where a later display would take it for
  // the real one.
  EXPECT_FALSE(scene().dataDirectory().exists(cacheName(url)));
}

TEST_F(PictureCacheTest, TwoFailuresThenSuccessShowAndCacheThePicture) {
  const std::string picture = pngBody(checkerboard(16, 255));
  // The handler may be copied per request, so the count lives outside it.
  std::atomic<int> calls{0};
  // The first two requests get 503 and the third gets the picture, so three requests leave two
  // failure lines.
  server_.route("/flaky.png", [&](const TestHttpRequest&) {
    return ++calls <= 2 ? TestHttpResponse::text(503, "busy")
                        : TestHttpResponse::text(200, picture);
  });
  const std::string url = server_.url("/flaky.png");
  show(url);
  EXPECT_EQ(server_.requestCount(), 3u);
  ASSERT_NE(widget_->texture, nullptr);
  EXPECT_EQ(widget_->texture->width, 16);
  EXPECT_EQ(failureLines().size(), 2u);
  EXPECT_TRUE(scene().dataDirectory().exists(cacheName(url)));
}

// Both paths shrink to "abpng" once slashes and dots are taken out, so a cache name made that way
// would serve the first picture for the second URL. The widths 24 and 12 tell them apart.
TEST_F(PictureCacheTest, UrlsThatDifferOnlyInSlashesAndDotsKeepTheirOwnPictures) {
  server_.route("/a/b.png", TestHttpResponse::text(200, pngBody(checkerboard(24, 255))));
  server_.route("/ab/png", TestHttpResponse::text(200, pngBody(checkerboard(12, 255))));
  show(server_.url("/a/b.png"));
  widget_->texture = nullptr;
  // Without its slashes and dots this URL reads the same; it is still a picture of its own.
  show(server_.url("/ab/png"));
  ASSERT_NE(widget_->texture, nullptr);
  EXPECT_EQ(widget_->texture->width, 12);
  EXPECT_EQ(server_.requestCount(), 2u);
  EXPECT_NE(cacheName(server_.url("/a/b.png")), cacheName(server_.url("/ab/png")));
}

TEST_F(PictureCacheTest, ACorruptCacheFileIsDownloadedAgainAndReplaced) {
  server_.route("/p.png", TestHttpResponse::text(200, pngBody(checkerboard(8, 255))));
  const std::string url = server_.url("/p.png");
  const std::string garbage = "not a picture";
  // The garbage is planted before the first display, so the cache is tried and fails to decode.
  // That costs one download, which must also leave a readable file in its place.
  ASSERT_TRUE(scene().dataDirectory().writeFileAtomic(
      cacheName(url),
      std::span(reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size())));
  show(url);
  EXPECT_EQ(server_.requestCount(), 1u);
  ASSERT_NE(widget_->texture, nullptr);
  EXPECT_EQ(widget_->texture->width, 8);
  const auto file = scene().dataDirectory().readFile(cacheName(url));
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(decodePicture(*file).has_value());
  const std::vector<std::string> lines = logTexts();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("cached picture") != std::string::npos;
  }));
}

TEST_F(PictureCacheTest, ADownloadThatIsNotAPictureIsAFailedAttempt) {
  // Status 200 alone doesn't make an attempt succeed. A page of HTML fails to decode and uses up
  // the same four attempts as a missing file.
  server_.route("/page.png", TestHttpResponse::text(200, "<html>sign in first</html>"));
  show(server_.url("/page.png"));
  EXPECT_EQ(server_.requestCount(), 4u);
  EXPECT_EQ(widget_->texture, api().ErrorImg);
  EXPECT_NE(failureLines().at(0).find("not a picture"), std::string::npos) << failureLines()[0];
}

TEST_F(PictureCacheTest, AWidgetDestroyedMidDownloadIsLeftAloneAndThePictureStillCached) {
  TestHttpResponse slow = TestHttpResponse::text(200, pngBody(checkerboard(64, 255)));
  // Sent 64 bytes at a time with 5 ms between pieces, so that the download is still under way
  // after the two frames below.
  slow.pieceBytes = 64;
  slow.pieceInterval = std::chrono::milliseconds(5);
  server_.route("/slow.png", slow);
  const std::string url = server_.url("/slow.png");
  // The routine is started directly because show() would wait for the end, and the widget has to
  // go before that.
  caller_->startRoutine(api().GetImageForObject(widget_, url, 0));
  frames(2);
  scene().destroyImmediate(widget_->gameObject());
  // The pointer dangles once its object is destroyed.
  widget_ = nullptr;
  ASSERT_TRUE(settle());
  // A vanished widget is no failed attempt: nothing is requested again, and the finished download
  // is still worth caching.
  EXPECT_EQ(server_.requestCount(), 1u);
  EXPECT_TRUE(scene().dataDirectory().exists(cacheName(url)));
}

TEST_F(PictureCacheTest, ARewrittenCacheFileIsWhatTheNextReadShows) {
  const std::string url = server_.url("/chair.png");
  // The server has no route for this URL, so only the cache can supply the picture. The read
  // follows without a wait and must already see the write.
  api().SetTextureToCache(url, checkerboard(8, 255));
  ASSERT_NE(api().GetTextureFromCache(url), nullptr);
  EXPECT_EQ(api().GetTextureFromCache(url)->width, 8);  // kept decoded: the same picture again
  EXPECT_EQ(api().GetTextureFromCache(url), api().GetTextureFromCache(url));
  // The second write has to displace the decoded copy as well as the file, or the read would still
  // give a width of 8.
  api().SetTextureToCache(url, checkerboard(12, 255));
  ASSERT_NE(api().GetTextureFromCache(url), nullptr);
  EXPECT_EQ(api().GetTextureFromCache(url)->width, 12);
  // Once its file is gone, a decoded copy must no longer be served.
  ASSERT_TRUE(scene().dataDirectory().remove(cacheName(url)));
  EXPECT_EQ(api().GetTextureFromCache(url), nullptr);
}

// Writes run as jobs that may end in any order; the file is what the last write gave, a read
// through GetImageForObject waits for the writes of its file, and the written pictures reach the
// widget without a download.
TEST_F(PictureCacheTest, OverlappingWritesOfOneFileEndWithTheLastAndReadsWaitForThem) {
  const std::string url = server_.url("/stool.png");
  // The largest picture goes first: its job has the most to encode and may well finish after the
  // others. The 12 pixel one was asked for last and has to win all the same.
  for (int side : {64, 8, 12})
    api().SetTextureToCache(url, checkerboard(side, 255));
  show(url);
  ASSERT_NE(widget_->texture, nullptr);
  EXPECT_EQ(widget_->texture->width, 12);
  // No route exists for the URL, so a read that didn't wait for the writes would show up here as
  // requests.
  EXPECT_EQ(server_.requestCount(), 0u);
  EXPECT_FALSE(api().picturesBusy());
  const auto file = scene().dataDirectory().readFile(cacheName(url));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(decodePicture(*file)->width, 12);
}

// A picture whose parts are clear (black underneath, as PNG files usually carry them), half clear
// and opaque, a quadrant each and one left over, each 16 pixels a side.
struct Quadrant {
  int x, y;
  testing::Rgba pixel;  // in the download
  testing::Rgba flat;   // in the cache, over the white of the cards
};
// The flat colours come from blending over white: colour * alpha / 255 + 255 - alpha. With alpha
// 64, red 0 gives 191 and green 160 gives 40 + 191 = 231. Clear pixels become plain white,
// whatever colour lies underneath.
const Quadrant kQuadrants[] = {
    {0, 0, {0, 0, 0, 0}, {255, 255, 255, 255}},
    {16, 16, {200, 40, 40, 255}, {200, 40, 40, 255}},
    {0, 16, {0, 0, 200, 128}, {127, 127, 228, 255}},
    {16, 0, {0, 160, 0, 64}, {191, 231, 191, 255}},
};

// The four quadrants together cover all 32 x 32 pixels, so none keeps the zero value that resize
// gave it.
Texture quadrants() {
  Texture picture;
  picture.width = picture.height = 32;
  picture.rgba.resize(32 * 32 * 4);
  for (const Quadrant& q : kQuadrants) {
    for (int y = q.y; y < q.y + 16; ++y) {
      for (int x = q.x; x < q.x + 16; ++x) {
        std::uint8_t* at = &picture.rgba[(std::size_t(y) * 32 + x) * 4];
        at[0] = q.pixel.r, at[1] = q.pixel.g, at[2] = q.pixel.b, at[3] = q.pixel.a;
      }
    }
  }
  return picture;
}

TEST_F(PictureCacheTest, TransparencyShowsAfterDownloadAndTheCacheFlattensItOntoTheCards) {
  server_.route("/glass.png", TestHttpResponse::text(200, pngBody(quadrants())));
  const std::string url = server_.url("/glass.png");
  show(url);
  ASSERT_NE(widget_->texture, nullptr);
  const Texture& downloaded = *widget_->texture;
  for (const Quadrant& q : kQuadrants) {
    // Exact equality holds here because PNG is lossless and the widget shows the download itself.
    // The sample is taken at the middle of the quadrant, 8 pixels from its edges.
    EXPECT_EQ(testing::pixelAt(downloaded, q.x + 8, q.y + 8), q.pixel);
  }

  widget_->texture = nullptr;
  show(url);
  ASSERT_NE(widget_->texture, nullptr);
  const Texture& cached = *widget_->texture;
  for (const Quadrant& q : kQuadrants) {
    SCOPED_TRACE(::testing::Message() << "quadrant at " << q.x << ", " << q.y);
    const testing::Rgba at = testing::pixelAt(cached, q.x + 8, q.y + 8);
    // The cache file is a JPEG, which has no alpha channel, so each pixel comes back opaque. Its
    // compression is lossy, hence the tolerance of 3 on the colours.
    EXPECT_EQ(at.a, 255);
    EXPECT_NEAR(at.r, q.flat.r, 3);
    EXPECT_NEAR(at.g, q.flat.g, 3);
    EXPECT_NEAR(at.b, q.flat.b, 3);
  }
}

// A large download is held, shown and cached at the largest side only; every widget showing the
// URL shares that one decoded copy.
TEST_F(PictureCacheTest, LargePicturesAreKeptAtTheLargestSideOnceForAllTheirWidgets) {
  // Set before the first display. The 256 pixel picture is then scaled down by 4 on both sides.
  api().pictureLargestSide = 64;
  server_.route("/big.png", TestHttpResponse::text(200, pngBody(checkerboard(256, 255))));
  const std::string url = server_.url("/big.png");
  RawImage& second =
      scene().createObject("second", &caller_->gameObject()).addComponent<RawImage>();
  // Both routines start before any waiting, so the two displays of the URL overlap.
  caller_->startRoutine(api().GetImageForObject(widget_, url, 0));
  caller_->startRoutine(api().GetImageForObject(&second, url, 0));
  ASSERT_TRUE(settle());
  ASSERT_NE(widget_->texture, nullptr);
  EXPECT_EQ(widget_->texture->width, 64);
  EXPECT_EQ(widget_->texture->height, 64);
  // Compares the pointers and not the pixels: two equal copies would fail.
  EXPECT_EQ(second.texture, widget_->texture) << "one decoded copy";
  // The file is decoded separately, to show that the reduced size was stored and not just applied
  // on reading.
  const auto cached = decodePicture(*scene().dataDirectory().readFile(cacheName(url)));
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->width, 64);
}

// A named pipe or an oversized file where a cache file belongs is never waited on nor read whole:
// the picture is downloaded again and the file replaced.
TEST_F(PictureCacheTest, ACacheFileThatIsAPipeOrTooLargeIsDownloadedAgain) {
  server_.route("/p.png", TestHttpResponse::text(200, pngBody(checkerboard(8, 255))));
  server_.route("/q.png", TestHttpResponse::text(200, pngBody(checkerboard(8, 255))));
  const std::string piped = server_.url("/p.png");
  const std::string huge = server_.url("/q.png");
  // The oversized file starts as a real picture, so it is its size and not its content that rules
  // it out. Writing it also creates the folder that mkfifo needs below.
  api().SetTextureToCache(huge, checkerboard(4, 255));
  ASSERT_TRUE(settle());  // the file is written by a job
  const auto folder = *scene().dataDirectory().resolve("Textures");
  // Opening a pipe to read normally blocks until someone opens it to write. Nobody does here, so a
  // plain read of this cache file would hang.
  ASSERT_EQ(::mkfifo((folder / MyApi::urlToFileName(piped)).c_str(), 0600), 0);
  // Stretches the file to 1 GiB; the added part reads as zeros.
  std::filesystem::resize_file(folder / MyApi::urlToFileName(huge), std::uintmax_t{1} << 30);

  for (const std::string& url : {piped, huge}) {
    SCOPED_TRACE(url);
    widget_->texture = nullptr;
    // The server counts requests over the whole test, so each URL is measured from its own
    // starting point.
    const std::size_t before = server_.requestCount();
    show(url);
    EXPECT_EQ(server_.requestCount(), before + 1);
    ASSERT_NE(widget_->texture, nullptr);
    EXPECT_EQ(widget_->texture->width, 8);
    // The pipe has to be replaced by an ordinary file, not written into. The limit of 1 MiB shows
    // the same for the stretched file, which would otherwise keep its length.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / MyApi::urlToFileName(url)));
    EXPECT_LT(std::filesystem::file_size(folder / MyApi::urlToFileName(url)), 1u << 20);
  }
  const std::vector<std::string> lines = logTexts();
  // One reason for each file: the first text belongs to the pipe, the second to the oversized
  // file.
  for (const char* why : {"not a regular file", "more than"}) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(why) != std::string::npos;
    })) << why;
  }
}

}  // namespace
}  // namespace habitaro
