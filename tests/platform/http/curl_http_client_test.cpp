/*
 * Drives the libcurl-backed HTTP client against a real server on the loopback address and checks
 * both what the client reports and what the server saw. A test registers its routes, sends a
 * request, keeps the returned transfer, then alternates waiting and polling on its own thread
 * until the transfer is done; only then is the result read. Server handlers run beside that loop,
 * so state they share with a test sits behind a mutex. Outcome, status, error text and body are
 * compared with exact request and connection counts, which expose retries, reuse and queueing that
 * a result alone would not show.
 */
#include "platform/http/curl_http_client.h"
#include "support/test_http_server.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace habitaro {
namespace {

using testing::closedPort;
using testing::TestHttpEnding;
using testing::TestHttpRequest;
using testing::TestHttpResponse;
using testing::TestHttpServer;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Drives the client the way a headless frame loop does (wait for activity, then poll) until
// `done` holds or `limit` of real time has passed; false on time-out.
bool driveUntil(HttpClient& client, const std::function<bool()>& done,
                std::chrono::milliseconds limit = 10s) {
  // A steady clock keeps the deadline in place when the wall clock is adjusted.
  const auto deadline = Clock::now() + limit;
  // The condition is tested before the deadline, so one that already holds needs no poll, and one
  // met by the last poll still counts even if time has just run out.
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    // The condition may depend on the server alone, as with requestCount() == 1, so it is tested
    // again after every round and not only when a transfer ends.
    client.waitForActivity(20);
    client.poll();
  }
  return true;
}

bool driveUntilDone(HttpClient& client, const HttpTransfer& transfer,
                    std::chrono::milliseconds limit = 10s) {
  return driveUntil(
      client, [&] { return transfer.done(); }, limit);
}

// Sets the URL and nothing else; method, size limit, host limit and connection use keep their
// HttpRequest defaults until a test overrides them.
HttpRequest getOf(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

// GoogleTest builds a new fixture for each test, so request and connection counts start afresh and
// can be compared exactly. The member also outlives the clients, which are locals of the test
// bodies.
class CurlHttpClientTest : public ::testing::Test {
 protected:
  TestHttpServer server_;
};

// The defaults describe the commonest failure here: headers with status 200 arrived, then the body
// failed and nothing of it is kept. A row names just what differs, and designated initializers
// must follow the order in which the fields are declared.
struct FailureCase {
  const char* name;
  TestHttpResponse response = {};
  HttpOutcome outcome = HttpOutcome::ConnectionFailed;
  // Stays 200 when the failure comes after the headers, is 0 when no answer came at all, and 302
  // when a redirect was received but not followed.
  long status = 200;
  const char* errorPart = "";
  std::string body = {};  // what the result keeps
  HttpSettings settings = {};
  // Read from a default request, so a row without a limit of its own runs under the client's
  // ordinary one.
  std::size_t maxResponseBytes = HttpRequest{}.maxResponseBytes;
  // Aims the request at a port from closedPort() in place of the server; the route is still
  // registered but goes unused.
  bool toClosedPort = false;
  std::chrono::milliseconds limit = 10s;  // real time the failure may take to show
  std::string path = {};                  // where it is served; a path of its own by default
};

TEST_F(CurlHttpClientTest, FailureShapesEndAsTheirOutcomeWithAReason) {
  const std::string kilobyte(1000, 'k');
  // The cut answers announce 1000 bytes and stop after 100, hence "900 bytes remaining". Two rows
  // exceed the 1000-byte limit in different ways: 5000 bytes are announced up front, while a
  // chunked body carries no length, so its excess shows only as bytes arrive. The loop row needs
  // the fixed path /loop because it redirects to itself; after three followed redirects the next
  // one is refused and status 302 remains.
  const std::vector<FailureCase> cases = {
      {.name = "server error keeps its body",
       .response = TestHttpResponse::text(500, "database down"),
       .outcome = HttpOutcome::HttpError,
       .status = 500,
       .errorPart = "HTTP 500",
       .body = "database down"},
      {.name = "refused connection", .status = 0, .errorPart = "127.0.0.1", .toClosedPort = true},
      {.name = "reset mid-body",
       .response = TestHttpResponse::cut(kilobyte, 100, TestHttpEnding::Reset),
       .errorPart = "reset"},
      {.name = "closed mid-body",
       .response = TestHttpResponse::cut(kilobyte, 100, TestHttpEnding::Close),
       .errorPart = "900 bytes remaining"},
      {.name = "stalled body",
       .response = TestHttpResponse::cut(kilobyte, 100, TestHttpEnding::Stall),
       .errorPart = "stalled: nothing received for 1 s",
       .settings = {.stallTimeoutSeconds = 1.0},
       .limit = 5s},
      {.name = "announced body over the limit",
       .response = TestHttpResponse::text(200, std::string(5000, 'o')),
       .errorPart = "response larger than 1000 bytes",
       .maxResponseBytes = 1000},
      {.name = "chunked body over the limit",
       .response = TestHttpResponse::chunkedOfSize(1 << 20),
       .errorPart = "response larger than 1000 bytes",
       .maxResponseBytes = 1000},
      {.name = "redirect to a file URL",
       .response = TestHttpResponse::redirect("file:///etc/passwd"),
       .status = 302,
       .errorPart = "\"file\""},
      {.name = "redirects beyond the limit",
       .response = TestHttpResponse::redirect("/loop"),
       .status = 302,
       .errorPart = "Maximum (3) redirects",
       .settings = {.maxRedirects = 3},
       .path = "/loop"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const FailureCase& shape = cases[i];
    SCOPED_TRACE(shape.name);
    // Rows share one server, so the index keeps their routes apart: the fourth row is served at
    // /case-3.
    const std::string path = shape.path.empty() ? "/case-" + std::to_string(i) : shape.path;
    server_.route(path, shape.response);
    // A new client for each row applies that row's settings and keeps connections broken by an
    // earlier row out of the next.
    CurlHttpClient client(shape.settings);
    HttpRequest request =
        getOf(shape.toClosedPort ? "http://127.0.0.1:" + std::to_string(closedPort()) + path
                                 : server_.url(path));
    request.maxResponseBytes = shape.maxResponseBytes;

    const auto started = Clock::now();
    const auto transfer = client.send(std::move(request));
    ASSERT_TRUE(driveUntilDone(client, *transfer, shape.limit));

    // driveUntil may return true slightly after its limit, because it tests the condition first;
    // this check holds the row to the strict bound, such as 5 s for a stall time of 1 s.
    EXPECT_LT(Clock::now() - started, shape.limit);
    const HttpResult& result = transfer->result();
    EXPECT_EQ(result.outcome, shape.outcome);
    EXPECT_EQ(result.status, shape.status);
    EXPECT_THAT(result.error, HasSubstr(shape.errorPart));
    // Only the HTTP 500 row keeps its body. The 100 bytes received before a reset, close or stall
    // are dropped from the result.
    EXPECT_EQ(result.bodyText(), shape.body);
    // Progress reaches 1 when a transfer ends, failed or not, so a progress display does not stay
    // stuck part way.
    EXPECT_EQ(transfer->progress(), 1.0f);
    EXPECT_EQ(client.inFlight(), 0u);
  }
}

// A refused URL is not reported from within send: the transfer counts as in flight and not done
// until the next poll ends it. One poll without a wait must be enough, as there is no network
// activity to wait for.
TEST_F(CurlHttpClientTest, OtherSchemesAreRefusedAtTheNextPollWithoutContactingAnyone) {
  server_.route("/ok", TestHttpResponse::text(200, "fine"));
  const std::string hostAndPort = "127.0.0.1:" + std::to_string(server_.port());
  struct Refused {
    std::string url;
    const char* errorPart;
  };
  const std::vector<Refused> refused = {
      {"file:///etc/passwd", "\"file\""},
      {"FILE:///etc/passwd", "\"FILE\""},
      {"ftp://" + hostAndPort + "/ok", "\"ftp\""},
      {"gopher://" + hostAndPort + "/ok", "\"gopher\""},
      {"data:text/plain,hi", "\"data\""},
      {hostAndPort + "/ok", "without a scheme"},
      {"//" + hostAndPort + "/ok", "without a scheme"},
  };
  CurlHttpClient client;
  for (const Refused& entry : refused) {
    SCOPED_TRACE(entry.url);
    const auto transfer = client.send(getOf(entry.url));
    EXPECT_EQ(client.inFlight(), 1u);
    EXPECT_FALSE(transfer->done());
    client.poll();
    ASSERT_TRUE(transfer->done());
    EXPECT_EQ(transfer->result().outcome, HttpOutcome::ConnectionFailed);
    EXPECT_THAT(transfer->result().error, HasSubstr(entry.errorPart));
    EXPECT_EQ(client.inFlight(), 0u);
  }
  // Must come before the accepted request below, which does reach the server.
  EXPECT_EQ(server_.requestCount(), 0u);

  // Schemes compare without regard to case, and the client that refused the entries above still
  // serves a normal request.
  const auto accepted = client.send(getOf("HTTP://" + hostAndPort + "/ok"));
  ASSERT_TRUE(driveUntilDone(client, *accepted));
  EXPECT_EQ(accepted->result().outcome, HttpOutcome::Success);
  EXPECT_EQ(accepted->result().bodyText(), "fine");
}

TEST_F(CurlHttpClientTest, PostSendsExactlyTheGivenHeadersAndBody) {
  server_.route("/graphql", TestHttpResponse::text(200, R"({"data":{}})"));
  CurlHttpClient client;
  // Large enough that libcurl would ask for "100-continue" on its own.
  const std::string body = R"({"query":")" + std::string(2 << 20, 'q') + R"("})";
  HttpRequest request;
  request.method = "POST";
  request.url = server_.url("/graphql");
  request.headers = {
      {"Content-Type", "application/json"}, {"Authorization", "JWT a.b.c"}, {"X-Empty", ""}};
  request.body = body;
  const auto withHeaders = client.send(request);
  HttpRequest bare;
  bare.method = "POST";
  bare.url = server_.url("/graphql");
  bare.body = "plain";
  const auto withoutHeaders = client.send(bare);
  // Both requests are in flight at once, so the order in which the server records them is not
  // fixed; the two references below are therefore chosen by body.
  ASSERT_TRUE(driveUntil(client, [&] { return withHeaders->done() && withoutHeaders->done(); }));

  EXPECT_EQ(withHeaders->result().outcome, HttpOutcome::Success);
  EXPECT_EQ(withHeaders->result().bodyText(), R"({"data":{}})");
  EXPECT_EQ(withoutHeaders->result().outcome, HttpOutcome::Success);
  const std::vector<TestHttpRequest> received = server_.requests();
  ASSERT_EQ(received.size(), 2u);
  const TestHttpRequest& full = received[0].body == body ? received[0] : received[1];
  const TestHttpRequest& plain = received[0].body == body ? received[1] : received[0];
  EXPECT_EQ(full.method, "POST");
  EXPECT_EQ(full.body, body);
  EXPECT_EQ(full.header("content-type"), "application/json");
  EXPECT_EQ(full.header("Authorization"), "JWT a.b.c");
  // libcurl takes a header line with nothing after the colon as an order to remove that header.
  // Comparing with "" and not nullopt proves that the empty header really was sent.
  EXPECT_EQ(full.header("X-Empty"), "");
  EXPECT_EQ(full.header("Expect"), std::nullopt);
  EXPECT_EQ(plain.body, "plain");
  // libcurl adds a form Content-Type to a POST on its own; its absence shows that the client sends
  // only what the caller listed.
  EXPECT_EQ(plain.header("Content-Type"), std::nullopt);
  EXPECT_EQ(plain.header("Expect"), std::nullopt);
}

TEST_F(CurlHttpClientTest, SlowButSteadyBodyIsNeverCutAndReportsProgress) {
  // The body runs through all 256 byte values, zeros included, so handling it as a C string would
  // cut it short.
  std::string bytes(1000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i % 256);
  TestHttpResponse response = TestHttpResponse::text(200, bytes);
  // Each 0.4 s gap is below the 1 s stall time although the whole body takes longer, so the test
  // passes only if the stall timer starts over with each piece.
  response.pieceBytes = 200;
  response.pieceInterval = 400ms;  // five pieces: longer than the stall time in all
  server_.route("/model.glb", response);
  CurlHttpClient client(HttpSettings{.stallTimeoutSeconds = 1.0});

  const auto transfer = client.send(getOf(server_.url("/model.glb")));
  std::vector<float> seen;
  // The condition also records progress, giving one sample before every poll and a last one when
  // the transfer is done.
  ASSERT_TRUE(driveUntil(client, [&] {
    seen.push_back(transfer->progress());
    return transfer->done();
  }));

  EXPECT_EQ(transfer->result().outcome, HttpOutcome::Success);
  EXPECT_EQ(transfer->result().bodyText(), bytes);
  EXPECT_EQ(transfer->progress(), 1.0f);
  // Equal neighbours are allowed, a step back is not. Whole pieces give 0.2, 0.4, 0.6 and 0.8, so
  // at least one sample should fall between 0.1 and 0.9.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.1f && p < 0.9f; }))
      << "no progress between the pieces";
}

// A request with a low-speed limit ends once the answer drips slower than that; the same answer
// without the limit arrives whole (a slow transfer that keeps receiving is never cut).
TEST_F(CurlHttpClientTest, ALowSpeedLimitEndsADrippingAnswerThatOtherwiseArrives) {
  TestHttpResponse drip = TestHttpResponse::text(200, std::string(300, 'd'));
  drip.pieceBytes = 10;
  drip.pieceInterval = 100ms;  // 100 bytes a second, for three seconds
  server_.route("/drip", drip);
  CurlHttpClient client;

  HttpRequest limited = getOf(server_.url("/drip"));
  // The drip brings about 100 bytes a second, far below 1024, so one second of it is enough to end
  // this request.
  limited.lowSpeed = LowSpeedLimit{.bytesPerSecond = 1024, .seconds = 1};
  const auto started = Clock::now();
  const auto cut = client.send(std::move(limited));
  const auto whole = client.send(getOf(server_.url("/drip")));
  ASSERT_TRUE(driveUntil(client, [&] { return cut->done() && whole->done(); }));

  EXPECT_EQ(cut->result().outcome, HttpOutcome::ConnectionFailed);
  EXPECT_THAT(cut->result().error, HasSubstr("too slow"));
  EXPECT_EQ(whole->result().outcome, HttpOutcome::Success);
  EXPECT_EQ(whole->result().body.size(), 300u);
  // Thirty pieces have at least 29 gaps of 100 ms, about 2.9 s; the lower bound confirms that the
  // answer really dripped while the unlimited request ran.
  EXPECT_GE(Clock::now() - started, 2500ms);
}

// When a kept-alive connection is closed without an answer, libcurl sends a shared request again
// on a new connection; a request on a fresh connection goes out once and fails.
TEST_F(CurlHttpClientTest, AFreshConnectionRequestIsNeverSentTwice) {
  server_.route("/read", TestHttpResponse::text(200, "ok"));
  TestHttpResponse drop;
  drop.ending = TestHttpEnding::Drop;
  server_.route("/write", drop);
  CurlHttpClient client;
  // Counts arrivals at the server, the one place where a silent resend by libcurl is visible.
  auto writesSeen = [&] {
    std::size_t writes = 0;
    for (const TestHttpRequest& request : server_.requests())
      writes += request.path == "/write";
    return writes;
  };

  const std::pair<ConnectionUse, std::size_t> cases[] = {{ConnectionUse::Shared, 2},
                                                         {ConnectionUse::Fresh, 1}};
  for (const auto& [use, timesSent] : cases) {
    SCOPED_TRACE(use == ConnectionUse::Fresh ? "fresh" : "shared");
    // A read first leaves a kept-alive connection for the write to find.
    const auto read = client.send(getOf(server_.url("/read")));
    ASSERT_TRUE(driveUntilDone(client, *read));
    // Both rows use the same server, so each is measured as a difference: the shared row adds 2
    // writes and the fresh row 1.
    const std::size_t writesBefore = writesSeen();

    HttpRequest write = getOf(server_.url("/write"));
    write.method = "POST";
    write.body = R"({"query":"mutation loginQuery{...}"})";
    write.connection = use;
    const auto sent = client.send(std::move(write));
    ASSERT_TRUE(driveUntilDone(client, *sent));

    // The shared request fails as well, because its second attempt goes out on a new connection
    // and is dropped there too.
    EXPECT_EQ(sent->result().outcome, HttpOutcome::ConnectionFailed);
    EXPECT_EQ(writesSeen() - writesBefore, timesSent);
  }
}

TEST_F(CurlHttpClientTest, RedirectToAnHttpRouteIsFollowed) {
  server_.route("/old", TestHttpResponse::redirect("/new", 301));
  server_.route("/new", TestHttpResponse::text(200, "moved here"));
  CurlHttpClient client;

  const auto transfer = client.send(getOf(server_.url("/old")));
  ASSERT_TRUE(driveUntilDone(client, *transfer));

  EXPECT_EQ(transfer->result().outcome, HttpOutcome::Success);
  EXPECT_EQ(transfer->result().status, 200);
  EXPECT_EQ(transfer->result().bodyText(), "moved here");
  std::vector<std::string> paths;
  // The recorded order proves that the client itself made the second request after the first was
  // answered.
  for (const TestHttpRequest& request : server_.requests())
    paths.push_back(request.path);
  EXPECT_THAT(paths, ElementsAre("/old", "/new"));
}

TEST_F(CurlHttpClientTest, SequentialRequestsReuseOneConnection) {
  server_.route("/a", TestHttpResponse::text(200, "first"));
  server_.route("/b", TestHttpResponse::text(200, "second"));
  CurlHttpClient client;

  const auto first = client.send(getOf(server_.url("/a")));
  ASSERT_TRUE(driveUntilDone(client, *first));
  // Sent only after the first transfer is done, since a connection still carrying an answer could
  // not be taken over and a second one would be opened.
  const auto second = client.send(getOf(server_.url("/b")));
  ASSERT_TRUE(driveUntilDone(client, *second));

  EXPECT_EQ(first->result().bodyText(), "first");
  EXPECT_EQ(second->result().bodyText(), "second");
  EXPECT_EQ(server_.requestCount(), 2u);
  EXPECT_EQ(server_.connectionsAccepted(), 1u);
}

TEST_F(CurlHttpClientTest, SeveralRequestsInFlightProceedTogether) {
  constexpr std::size_t kRequests = 4;
  // Each answer waits until every request has reached the server, so they only all answer
  // "together" when the client really has them in flight at once.
  struct Gathering {
    std::mutex mutex;
    std::condition_variable arrived;
    std::size_t count = 0;
  };
  // Shared ownership lets the handler keep the state alive: the server is a fixture member and
  // outlives the locals of this test.
  auto gathering = std::make_shared<Gathering>();
  server_.route("/item", [gathering](const TestHttpRequest& request) {
    std::unique_lock lock(gathering->mutex);
    ++gathering->count;
    gathering->arrived.notify_all();
    // Waiting releases the mutex, so the other handlers can enter and raise the count. The count
    // never falls, so once it reaches 4 every waiter passes. After 5 s without that, the handler
    // answers "alone" and does not hang.
    const bool together =
        gathering->arrived.wait_for(lock, 5s, [&] { return gathering->count >= kRequests; });
    return TestHttpResponse::text(200, (together ? "together " : "alone ") + request.target);
  });
  CurlHttpClient client;

  std::vector<std::shared_ptr<HttpTransfer>> transfers;
  for (std::size_t i = 0; i < kRequests; ++i) {
    transfers.push_back(client.send(getOf(server_.url("/item?n=" + std::to_string(i)))));
  }
  // Read before any poll: a transfer counts from the moment it is sent.
  EXPECT_EQ(client.inFlight(), kRequests);
  ASSERT_TRUE(driveUntil(client, [&] {
    return std::all_of(transfers.begin(), transfers.end(), [](const auto& t) { return t->done(); });
  }));

  for (std::size_t i = 0; i < kRequests; ++i) {
    EXPECT_EQ(transfers[i]->result().outcome, HttpOutcome::Success);
    // The number in the target ties each answer to its own transfer, so mixed-up bodies would be
    // noticed.
    EXPECT_EQ(transfers[i]->result().bodyText(), "together /item?n=" + std::to_string(i));
  }
  EXPECT_EQ(client.inFlight(), 0u);
}

// Requests with a per-host limit wait their turn (and count as in flight meanwhile); a request
// without one is never held up behind them.
TEST_F(CurlHttpClientTest, APerHostLimitQueuesTheRestButNotUnlimitedRequests) {
  struct Running {
    std::mutex mutex;
    int now = 0;
    int most = 0;
  };
  auto running = std::make_shared<Running>();
  server_.route("/picture", [running](const TestHttpRequest& request) {
    {
      // The inner scope releases the lock before the sleep. Holding it would make the handlers run
      // one at a time, and the peak would read 1 whatever the client did.
      std::lock_guard lock(running->mutex);
      // The increment happens first, so the peak includes the request being handled.
      running->most = std::max(running->most, ++running->now);
    }
    std::this_thread::sleep_for(100ms);
    std::lock_guard lock(running->mutex);
    --running->now;
    return TestHttpResponse::text(200, request.target);
  });
  server_.route("/graphql", TestHttpResponse::text(200, "answer"));
  CurlHttpClient client;

  std::vector<std::shared_ptr<HttpTransfer>> pictures;
  for (int i = 0; i < 8; ++i) {
    HttpRequest request = getOf(server_.url("/picture?n=" + std::to_string(i)));
    request.maxRunningPerHost = 2;
    pictures.push_back(client.send(std::move(request)));
  }
  const auto answer = client.send(getOf(server_.url("/graphql")));
  // Eight pictures and one answer: the six pictures still waiting for a place are counted too.
  EXPECT_EQ(client.inFlight(), 9u);
  std::size_t picturesDoneBeforeTheAnswer = 0;
  ASSERT_TRUE(driveUntilDone(client, *answer));
  for (const auto& picture : pictures)
    picturesDoneBeforeTheAnswer += picture->done();
  ASSERT_TRUE(driveUntil(client, [&] {
    return std::all_of(pictures.begin(), pictures.end(), [](const auto& t) { return t->done(); });
  }));

  // Pictures run in pairs of about 100 ms. An answer held up behind them would find all eight
  // done; one that goes out at once finds the first pair at most.
  EXPECT_LE(picturesDoneBeforeTheAnswer, 2u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(pictures[static_cast<std::size_t>(i)]->result().bodyText(),
              "/picture?n=" + std::to_string(i));
  }
  // Exactly 2 and not merely at most 2: the limit must hold, and the client must also fill both
  // places.
  EXPECT_EQ(running->most, 2);
  EXPECT_EQ(client.inFlight(), 0u);
}

TEST_F(CurlHttpClientTest, DestroyedClientEndsItsPendingTransfersAsCancelled) {
  server_.route("/slow", TestHttpResponse::cut(std::string(1000, 's'), 10, TestHttpEnding::Stall));
  auto client = std::make_unique<CurlHttpClient>();
  const auto transfer = client->send(getOf(server_.url("/slow")));
  // Waits until the server has the request, so the client is destroyed with a transfer that is
  // really running and not merely accepted.
  ASSERT_TRUE(driveUntil(*client, [&] { return server_.requestCount() == 1; }));
  ASSERT_FALSE(transfer->done());

  // The test holds its own reference to the transfer, which therefore outlives the client and can
  // still be asked for its result.
  client.reset();

  ASSERT_TRUE(transfer->done());
  // Destruction ends a transfer as ConnectionFailed with the text "cancelled"; the Cancelled
  // outcome belongs to an explicit cancel().
  EXPECT_EQ(transfer->result().outcome, HttpOutcome::ConnectionFailed);
  EXPECT_EQ(transfer->result().error, "cancelled");
  EXPECT_THAT(transfer->result().body, IsEmpty());
}

// A cancelled transfer is done at once as Cancelled, and stays so: the poll that follows does not
// end it a second time, and its connection (dropped mid-answer) is not reused.
TEST_F(CurlHttpClientTest, CancelStopsARunningTransferAndEndsItOnce) {
  // 2000 bytes in pieces of 10 every 50 ms take about 10 s, so the transfer cannot finish by
  // itself before it is cancelled.
  TestHttpResponse drip = TestHttpResponse::text(200, std::string(2000, 'd'));
  drip.pieceBytes = 10;
  drip.pieceInterval = 50ms;
  server_.route("/drip", drip);
  server_.route("/after", TestHttpResponse::text(200, "after"));
  CurlHttpClient client;
  const auto transfer = client.send(getOf(server_.url("/drip")));
  // Progress above zero means that part of the body has arrived, so the cancel hits a transfer in
  // mid-answer.
  ASSERT_TRUE(driveUntil(client, [&] { return transfer->progress() > 0.0f; }));
  ASSERT_FALSE(transfer->done());

  client.cancel(*transfer);

  ASSERT_TRUE(transfer->done());
  EXPECT_EQ(transfer->result().outcome, HttpOutcome::Cancelled);
  EXPECT_EQ(transfer->result().error, "cancelled");
  EXPECT_THAT(transfer->result().body, IsEmpty());
  // Cancelling discards the response as a whole, even though the server had already begun to
  // answer.
  EXPECT_FALSE(transfer->result().responded());
  EXPECT_EQ(client.inFlight(), 0u);

  const auto after = client.send(getOf(server_.url("/after")));
  ASSERT_TRUE(driveUntilDone(client, *after));
  // Further rounds give a late event from the dropped transfer the chance to surface, before the
  // outcome is checked again below.
  for (int i = 0; i < 5; ++i) {
    client.waitForActivity(20);
    client.poll();
  }
  EXPECT_EQ(after->result().bodyText(), "after");
  // One connection for the drip and a new one for /after: the first still had an unfinished answer
  // on it.
  EXPECT_EQ(server_.connectionsAccepted(), 2u);
  EXPECT_EQ(transfer->result().outcome, HttpOutcome::Cancelled);
  client.cancel(*transfer);  // a second cancel of the same transfer changes nothing
  EXPECT_EQ(transfer->result().error, "cancelled");
}

// A transfer waiting behind its host's limit, or refused and not yet reported, is cancelled as
// well; a running one that is cancelled gives its place to the next in line.
TEST_F(CurlHttpClientTest, CancelReachesQueuedAndRefusedTransfersAndFreesTheHostSlot) {
  server_.route("/stall", TestHttpResponse::cut(std::string(1000, 's'), 10, TestHttpEnding::Stall));
  server_.route("/next", TestHttpResponse::text(200, "next"));
  CurlHttpClient client;
  auto limited = [&](const char* path) {
    HttpRequest request = getOf(server_.url(path));
    request.maxRunningPerHost = 1;
    return client.send(std::move(request));
  };
  // The order of sending matters: the first takes the host's only place, and the next two line up
  // behind it.
  const auto running = limited("/stall");
  const auto queued = limited("/next");
  const auto next = limited("/next");
  const auto refused = client.send(getOf("ftp://127.0.0.1/file"));
  ASSERT_EQ(client.inFlight(), 4u);

  client.cancel(*queued);
  client.cancel(*refused);
  EXPECT_EQ(queued->result().outcome, HttpOutcome::Cancelled);
  EXPECT_EQ(refused->result().outcome, HttpOutcome::Cancelled);
  // Two of the four remain: the running transfer and the last in line. No poll was needed for the
  // cancelled ones to leave the count.
  EXPECT_EQ(client.inFlight(), 2u);

  // The stalled request must have reached the server before it is cancelled, or the final count of
  // 2 would not hold.
  ASSERT_TRUE(driveUntil(client, [&] { return server_.requestCount() == 1; }));
  client.cancel(*running);
  ASSERT_TRUE(driveUntilDone(client, *next));
  EXPECT_EQ(next->result().bodyText(), "next");
  EXPECT_EQ(refused->result().outcome, HttpOutcome::Cancelled);
  EXPECT_EQ(queued->result().outcome, HttpOutcome::Cancelled);
  // The stalled request and the last /next. The cancelled queued transfer was never sent, though
  // it stood first in line.
  EXPECT_EQ(server_.requestCount(), 2u);
}

TEST_F(CurlHttpClientTest, CancelOfAFinishedOrUnknownTransferIsHarmless) {
  server_.route("/done", TestHttpResponse::text(200, "done"));
  CurlHttpClient client;
  const auto finished = client.send(getOf(server_.url("/done")));
  ASSERT_TRUE(driveUntilDone(client, *finished));
  // Built directly and never passed to send, so the client has no record of it.
  HttpTransfer stranger(getOf(server_.url("/done")));
  // Left in flight during both cancels, so that one ending the wrong transfer would show up here.
  const auto pending = client.send(getOf(server_.url("/done")));

  client.cancel(*finished);
  client.cancel(stranger);

  EXPECT_EQ(finished->result().outcome, HttpOutcome::Success);
  EXPECT_EQ(finished->result().bodyText(), "done");
  // Cancelling leaves a transfer the client does not know untouched; it is not marked as done.
  EXPECT_FALSE(stranger.done());
  ASSERT_TRUE(driveUntilDone(client, *pending));
  EXPECT_EQ(pending->result().bodyText(), "done");
}

}  // namespace
}  // namespace habitaro
