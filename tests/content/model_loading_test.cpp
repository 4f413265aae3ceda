/*
 * Drives the app's model loading from a requested URL to the template handed over. The test server
 * sends the bytes, the dispatcher sends them down the GLB or the bundle road, an import builds a
 * scene object from them, and a recording placement or the viewer receives it. One fixture puts in
 * a fake import that accepts marked text, so downloads, reuse and releases can be counted exactly;
 * the other runs the same roads on the real loader. A request moves on only while frames run,
 * except for the active URL, whose template is handed over at once.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/gltf_model_import.h"
#include "content/my_ar_api.h"
#include "content/my_glb_api.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/world/box_collider.h"
#include "platform/world/mesh_renderer.h"
#include "shell/loading_page_script.h"
#include "support/app_fixture.h"
#include "support/glb_writer.h"
#include "support/test_http_server.h"

namespace habitaro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TestHttpResponse;
using testing::TestHttpServer;

using Bytes = std::vector<std::uint8_t>;

// Expected when the bytes did arrive but no model came of them, on the GLB road as well as the
// bundle road.
constexpr const char* kTreating =
    "Error treating 3D object, if the problem persists, please contact the owner.";
// Expected when a GLB's download fails or its wait is ended by hand.
constexpr const char* kGettingError =
    "Error getting 3d object, please check your internet connection.";
// Expected on the bundle road when the response is an HTTP error or its body does not open as a
// bundle.
constexpr const char* kConnecting =
    "Error Connecting to server, please check your internet connection.";

// The model data an import holds and shares with the models built from it.
struct FakeModelData {
  // Shared pointers, so a renderer built from this data keeps its mesh and material after the
  // import lets go. Tests compare the pointers to tell which import a model came from.
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
  std::shared_ptr<Material> material = std::make_shared<Material>();
  std::string source;  // the bytes it was loaded from
};

// Loads bytes that start with "GLB:" (one frame later, as the real loader resumes on a later
// frame) and refuses anything else; builds one mesh renderer standing at (2, 0, 3) whose mesh
// spans a metre around it. Follows the glTF loader's sharing rule: models keep their data after
// dispose.
class FakeImport : public ModelImport {
 public:
  // The bytes are judged one frame after the call, which leaves room for a cancel or another
  // request in between. Refused bytes set only the error; data_ stays null, and that is what
  // loaded() goes by.
  Routine load(Bytes glb) override {
    co_await nextFrame();
    const std::string text(glb.begin(), glb.end());
    // Searching backwards from position 0 can match only at the very start, so the mark further
    // inside the text does not count.
    if (text.rfind("GLB:", 0) != 0) {
      error_ = "not a GLB file";
      co_return;
    }
    data_ = std::make_shared<FakeModelData>();
    data_->source = text;
    // Half a metre to each side of the mesh's own origin; with the node at (2, 0, 3) the model
    // covers x 1.5 to 2.5 and z 2.5 to 3.5.
    data_->mesh->bounds = Bounds::fromCenterSize(glm::vec3(0.0f), glm::vec3(1.0f));
    data_->material->name = "Velvet";
    // Starts fully metallic, so a later 0 on the template proves that the value was changed there.
    data_->material->setFloat("metallicFactor", 1.0f);
    // A weak pointer lets tests look at the data without prolonging its life. It expires once the
    // import drops data_, even while a model still holds the mesh.
    watched = data_;
  }
  bool loaded() const override { return data_ != nullptr; }
  std::string error() const override { return error_; }
  Routine instantiateMainScene(GameObject& parent) override {
    co_await nextFrame();
    // Checked after the wait, since the import may have been disposed of during that frame; the
    // parent then gets no child.
    if (!data_) co_return;
    GameObject& node = parent.scene().createObject("Node", &parent);
    node.transform().setPosition(glm::vec3(2.0f, 0.0f, 3.0f));
    auto& renderer = node.addComponent<MeshRenderer>();
    // The renderer gets the import's own mesh and material, not copies, so whoever changes a
    // material has to copy it first.
    renderer.mesh = data_->mesh;
    renderer.sharedMaterials = {data_->material};
  }
  void dispose() override {
    data_.reset();
    // Counted rather than flagged, so that a second release of the same import would show.
    ++disposals;
  }
  // Does nothing, so a cancelled load still runs to its end here. That is how the tests reach the
  // case where a finished model has to be thrown away.
  void cancel() override {}

  std::weak_ptr<FakeModelData> watched;
  int disposals = 0;

 private:
  std::shared_ptr<FakeModelData> data_;
  std::string error_;
};

// Stands at the end of the loading roads. The received list is a history that is not shortened,
// while waiting is the present state, so a test can tell a model that was handed over and
// withdrawn from one that never came.
class RecordingPlacement : public ArPlacementHandOff {
 public:
  void SetObjectToInstantiateTo(Ref<GameObject> gasset) override {
    received.push_back(gasset);
    waiting = gasset;
  }
  void dropObjectToInstantiate() override { waiting = nullptr; }
  // An entry tests false once its object is destroyed, which shows that a replaced template is
  // really gone.
  std::vector<Ref<GameObject>> received;
  Ref<GameObject> waiting;  // the template that would be placed at the next tap
};

Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
// Copies the whole range instead of reading up to a terminator, so zero bytes inside a bundle or
// GLB survive the conversion.
std::string textOf(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class ModelLoadingTest : public testing::AppFixture {
 protected:
  // The launch comes first because the dispatcher and its GLB loader are taken from the running
  // app. The factory and the placement are then swapped before any request is made.
  void SetUp() override {
    launch();
    dispatcher = host_->app().myArApi.get();
    glb = dispatcher->gameObject().getComponent<MyGlbApi>();
    // Each new import is noted in order of creation, not of request: when a later request
    // overtakes an earlier one, its import has the lower index.
    glb->importFactory = [this](Scene&) {
      auto import = std::make_shared<FakeImport>();
      imports.push_back(import);
      return import;
    };
    placement = &scene().createObject("Placement").addComponent<RecordingPlacement>();
    dispatcher->artp = placement;
    server.route("/a.glb", TestHttpResponse::text(200, "GLB:a"));
    server.route("/b.glb", TestHttpResponse::text(200, "GLB:b"));
    server.route("/c.glb", TestHttpResponse::text(200, "GLB:c"));
    // Answers 200 with a body that is no model, so the download succeeds and the load fails; the
    // missing file below fails already at the download.
    server.route("/broken.glb", TestHttpResponse::text(200, "<html>not a model</html>"));
    server.route("/missing.glb", TestHttpResponse::text(404, "no such file"));
  }

  // What the article page does before it asks for a model.
  void request(const std::string& path) {
    ui().LoadingOn();
    dispatcher->loadArArticle(server.url(path));
  }
  // Runs frames until the overlay is off and every request has ended, then long enough for the
  // download routines to see it (they look every 0.1 s) and for loads and builds to end.
  void finish() {
    // The overlay alone does not tell that all is quiet, since an overtaken download may still be
    // running. On a timeout the assertion leaves only this helper, so the test itself goes on.
    ASSERT_TRUE(runUntil([&] { return !loading() && scene().http().inFlight() == 0; }));
    frames(30);
  }
  Slider& progressBar() {
    return *ui().LoadingPageUI->getComponent<LoadingPageScript>()->loadingBar;
  }
  // Asks for the whole hierarchy, so a bar that is switched on under a hidden overlay counts as
  // not shown.
  bool progressShown() { return progressBar().gameObject().activeInHierarchy(); }
  std::string toast() { return toastText(*ui().ToastMessageUI); }
  // Leaves out the app's backend calls, which go to the same server. The comparison adds 1 for any
  // other path, failed ones included, so a retry shows up as a second request.
  std::size_t modelRequests() {
    std::size_t count = 0;
    for (const auto& r : server.requests())
      count += r.path != "/graphql";
    return count;
  }
  // Looks through the whole log, so the counts add up over all requests of a test instead of
  // starting anew with each.
  std::vector<std::string> logsContaining(const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& text : logTexts()) {
      if (text.find(part) != std::string::npos) found.push_back(text);
    }
    return found;
  }

  TestHttpServer server;
  MyArApi* dispatcher = nullptr;
  MyGlbApi* glb = nullptr;
  RecordingPlacement* placement = nullptr;
  // Sharing ownership here keeps a released import alive, so its disposal count can still be read
  // afterwards.
  std::vector<std::shared_ptr<FakeImport>> imports;
};

// The text after the last dot is searched for "glb", ignoring case, so "GLB", "glb?v=2" and "glbx"
// all match. In "/glbfiles/chair" the path has no dot; the last piece therefore begins further
// left and takes in the folder name.
TEST_F(ModelLoadingTest, UrlsGoToTheGlbLoaderWhenTheirLastDotPieceHoldsGlb) {
  struct Case {
    std::string path;
    bool glb;
  };
  for (const Case& c :
       {Case{"/chair.GLB", true}, Case{"/chair.glb?v=2", true}, Case{"/chair.glbx", true},
        Case{"/chair.bundle", false}, Case{"/chair", false}, Case{"/glbfiles/chair", true}}) {
    SCOPED_TRACE(c.path);
    // Remembering the log's length limits the check to lines this call wrote. No frame runs in
    // between, so the road must be chosen during the call itself.
    const std::size_t before = logTexts().size();
    dispatcher->loadArArticle(server.url(c.path));
    const std::vector<std::string> texts = logTexts();
    EXPECT_THAT(
        std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()),
        ::testing::Contains(c.glb ? "3D is a .GLB" : "3D is an AssetBundle"));
  }
  // The result is 0 both for a match in first place and for no match at all. A caller cannot tell
  // the two apart, and for an empty list 0 is not a valid index.
  EXPECT_EQ(MyArApi::IndexOfStringContains({"Oak.mat", "Chair.prefab"}, ".prefab"), 1u);
  EXPECT_EQ(MyArApi::IndexOfStringContains({"Oak.mat", "Chair.glb"}, ".prefab"), 0u);
  EXPECT_EQ(MyArApi::IndexOfStringContains({}, ".prefab"), 0u);
  // Six downloads were started without waiting for them; they end here, inside the test.
  finish();
}

TEST_F(ModelLoadingTest, GlbIsDownloadedBuiltAndHandedToPlacementAsAnInactiveTemplate) {
  // 400,004 bytes in pieces of 20,000 make 21 pieces, and 20 pauses of 15 ms spread them over some
  // 300 ms. That gives the loop below several frames with the download half done.
  server.route("/big.glb", [](const testing::TestHttpRequest&) {
    TestHttpResponse response = TestHttpResponse::text(200, "GLB:" + std::string(400000, 'x'));
    response.pieceBytes = 20000;
    response.pieceInterval = std::chrono::milliseconds(15);
    return response;
  });
  request("/big.glb");
  float highest = 0.0f;
  bool sawPartial = false;
  // The condition doubles as a sampler: it reads the bar in every frame it is called and ends the
  // wait when the overlay goes off.
  ASSERT_TRUE(runUntil([&] {
    if (progressShown() && loading()) {
      highest = std::max(highest, progressBar().value());
      sawPartial = sawPartial || (progressBar().value() > 0.0f && progressBar().value() < 0.7f);
    }
    return !loading();
  }));
  // A GLB's download fills the bar to 0.7 at most, unlike a bundle's, which reaches 1.
  EXPECT_LE(highest, 0.7f);
  EXPECT_TRUE(sawPartial);
  EXPECT_FALSE(progressShown());
  // A second wait is needed because the overlay goes off when the bytes are in, before the model
  // is loaded and built.
  ASSERT_TRUE(runUntil([&] { return !placement->received.empty(); }));

  ASSERT_EQ(placement->received.size(), 1u);
  GameObject& holder = *placement->received[0];
  EXPECT_EQ(glb->glbGameObject, &holder);
  EXPECT_FALSE(holder.activeSelf());
  EXPECT_EQ(holder.parent(), &dispatcher->gameObject());
  // The collider encloses the model and reaches back to the origin.
  auto* collider = holder.getComponent<BoxCollider>();
  // The model covers x 1.5 to 2.5 and z 2.5 to 3.5. Taking in the origin stretches that to 0 to
  // 2.5 and 0 to 3.5, hence centres of 1.25 and 1.75 and sizes of 2.5 and 3.5.
  ASSERT_NE(collider, nullptr);
  EXPECT_FLOAT_EQ(collider->center.x, 1.25f);
  EXPECT_FLOAT_EQ(collider->center.z, 1.75f);
  EXPECT_FLOAT_EQ(collider->size.x, 2.5f);
  EXPECT_FLOAT_EQ(collider->size.z, 3.5f);
  // Non-metallic on the template's own copies; the import's shared material is untouched.
  auto* renderer = holder.getComponentInChildren<MeshRenderer>(true);
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->materials()[0]->getFloat("metallicFactor"), 0.0f);
  EXPECT_EQ(imports.at(0)->watched.lock()->material->getFloat("metallicFactor"), 1.0f);

  EXPECT_EQ(dispatcher->modelDownloadsStarted(), 1u);
  EXPECT_EQ(dispatcher->activeObjectUrl, server.url("/big.glb"));
  std::vector<std::string> steps;
  // Picks the known lines out of the log in the order they were written, so unrelated lines in
  // between do not matter. "Velvet" is the fake material's name, logged while its metal is taken
  // off.
  for (const std::string& text : logTexts()) {
    for (const char* step :
         {"3D is a .GLB", "GLB is new", "Loading glb ...", "glTF Loaded successfuly!",
          "Instatiating glb file ...", "Velvet", "Preparing object to throw ..."}) {
      if (text == step) steps.push_back(text);
    }
  }
  EXPECT_THAT(steps, ElementsAre("3D is a .GLB", "GLB is new", "Loading glb ...",
                                 "glTF Loaded successfuly!", "Instatiating glb file ...", "Velvet",
                                 "Preparing object to throw ..."));
}

TEST_F(ModelLoadingTest, SameUrlTwiceDownloadsOnceAndHandsTheHeldTemplateOverAtOnce) {
  request("/a.glb");
  finish();
  request("/a.glb");
  // No frame has run since the request, so the overlay must have been turned off within the call.
  EXPECT_FALSE(loading());
  ASSERT_EQ(placement->received.size(), 2u);
  EXPECT_EQ(placement->received[1], placement->received[0]);
  EXPECT_EQ(modelRequests(), 1u);
  EXPECT_EQ(dispatcher->modelDownloadsStarted(), 1u);
}

TEST_F(ModelLoadingTest, AThenBThenABuildsTheThirdFromMemory) {
  for (const char* path : {"/a.glb", "/b.glb", "/a.glb"}) {
    request(path);
    finish();
  }
  // Three requests but two downloads: the third finds the import recorded for the first URL.
  EXPECT_EQ(modelRequests(), 2u);
  EXPECT_EQ(dispatcher->modelDownloadsStarted(), 2u);
  EXPECT_EQ(logsContaining("GLB Already downloaded!").size(), 1u);
  ASSERT_EQ(placement->received.size(), 3u);
  // Each build replaces the template; the one handed over last is alive, the older are gone.
  EXPECT_FALSE(placement->received[0]);
  EXPECT_FALSE(placement->received[1]);
  ASSERT_TRUE(placement->received[2]);
  auto* renderer = placement->received[2]->getComponentInChildren<MeshRenderer>(true);
  // The same mesh pointer as in the first import shows that the model was built from it and not
  // loaded a second time.
  EXPECT_EQ(renderer->mesh, imports.at(0)->watched.lock()->mesh);
}

TEST_F(ModelLoadingTest, FailedDownloadShowsItsToastAndIsRetried) {
  request("/missing.glb");
  finish();
  EXPECT_EQ(toast(), kGettingError);
  EXPECT_FALSE(progressShown());
  // The URL must not stay active after a failure. A repeated request would otherwise count as the
  // model already held and would not go to the server.
  EXPECT_TRUE(dispatcher->activeObjectUrl.empty());
  EXPECT_TRUE(placement->received.empty());
  EXPECT_TRUE(glb->UrlsList.empty());

  request("/missing.glb");
  finish();
  EXPECT_EQ(modelRequests(), 2u);
  EXPECT_EQ(dispatcher->modelDownloadsStarted(), 2u);
}

TEST_F(ModelLoadingTest, RefusedBytesShowTheTreatingToastAndAreNeverBuiltFromAgain) {
  request("/broken.glb");
  finish();
  EXPECT_EQ(toast(), kTreating);
  EXPECT_THAT(logsContaining("Loading glTF failed!"), ::testing::SizeIs(1));
  EXPECT_THAT(logsContaining("not a GLB file"), ::testing::SizeIs(1));
  EXPECT_TRUE(placement->received.empty());
  EXPECT_TRUE(dispatcher->activeObjectUrl.empty());
  // Recorded, so that the reset releases it.
  EXPECT_THAT(glb->UrlsList, ElementsAre(server.url("/broken.glb")));

  // The server now has the real file: the retry downloads it, loads it and hands it over.
  server.route("/broken.glb", TestHttpResponse::text(200, "GLB:fixed"));
  request("/broken.glb");
  finish();
  // The URL is still on the list from the failed load, yet it must not count as downloaded,
  // because the import recorded with it holds no model.
  EXPECT_EQ(modelRequests(), 2u);
  EXPECT_THAT(logsContaining("GLB Already downloaded!"), ::testing::IsEmpty());
  ASSERT_EQ(placement->received.size(), 1u);
  EXPECT_TRUE(placement->received[0]);
}

TEST_F(ModelLoadingTest, EachImportIsRecordedUnderTheUrlItCameFrom) {
  // 60,008 bytes go out as seven pieces with 40 ms between them, about 240 ms in all, so the
  // second request overtakes this one.
  server.route("/slow.glb", [](const testing::TestHttpRequest&) {
    TestHttpResponse response = TestHttpResponse::text(200, "GLB:slow" + std::string(60000, 's'));
    response.pieceBytes = 10000;
    response.pieceInterval = std::chrono::milliseconds(40);
    return response;
  });
  request("/slow.glb");
  request("/b.glb");
  finish();
  ASSERT_EQ(glb->UrlsList.size(), 2u);
  // The two lists run in parallel, in the order the loads ended and not the order of the requests.
  for (std::size_t i = 0; i < glb->UrlsList.size(); ++i) {
    const std::string source = imports.at(i)->watched.lock()->source.substr(0, 5);
    const std::string url = glb->UrlsList[i];
    // Entry i's import holds the bytes its URL served.
    EXPECT_EQ(source == "GLB:s", url == server.url("/slow.glb")) << url;
    EXPECT_EQ(glb->gltfList[i], imports[i]);
  }
  // Only the model asked for last is handed over; the overtaken one is kept for later.
  ASSERT_EQ(placement->received.size(), 1u);
  const auto* shown = placement->received[0]->getComponentInChildren<MeshRenderer>(true);
  ASSERT_NE(shown, nullptr);
  // The model asked for second arrived first, so its import has index 0.
  EXPECT_EQ(imports.at(0)->watched.lock()->source, "GLB:b");
  EXPECT_EQ(shown->mesh, imports.at(0)->watched.lock()->mesh);
  request("/slow.glb");
  // The overtaken model was not shown, but its import was recorded, so asking for it now needs no
  // download.
  EXPECT_THAT(logsContaining("GLB Already downloaded!"), ::testing::SizeIs(1));
}

TEST_F(ModelLoadingTest, ResetReleasesAllButTheNewestAndModelsKeepTheirData) {
  glb->resetGltfList();  // nothing to release
  for (const char* path : {"/a.glb", "/b.glb", "/c.glb"}) {
    request(path);
    finish();
  }
  glb->resetGltfList();
  // Released from the back, index 1 before index 0, which leaves the indexes still to be visited
  // unchanged. The newest entry, index 2, is left out.
  EXPECT_THAT(logsContaining("diposing"), ElementsAre("diposing 1:" + server.url("/b.glb"),
                                                      "diposing 0:" + server.url("/a.glb")));
  EXPECT_THAT(glb->UrlsList, ElementsAre(server.url("/c.glb")));
  EXPECT_EQ(imports[0]->disposals, 1);
  EXPECT_EQ(imports[1]->disposals, 1);
  EXPECT_EQ(imports[2]->disposals, 0);
  glb->resetGltfList();  // one entry: nothing happens
  EXPECT_THAT(glb->UrlsList, ElementsAre(server.url("/c.glb")));
  EXPECT_EQ(imports[2]->disposals, 0);
}

// The third request reuses A's entry without moving it, so B remains the newest on the list. The
// reset therefore releases the very import the template on hand was built from.
TEST_F(ModelLoadingTest, ReleasedImportLeavesItsTemplateWholeAndIsDownloadedAgain) {
  for (const char* path : {"/a.glb", "/b.glb", "/a.glb"}) {
    request(path);
    finish();
  }
  // The template was rebuilt from A's import, which the reset now releases.
  glb->resetGltfList();
  EXPECT_EQ(imports[0]->disposals, 1);
  ASSERT_TRUE(glb->glbGameObject);
  auto* renderer = glb->glbGameObject->getComponentInChildren<MeshRenderer>(true);
  // The renderer shares ownership of the mesh, so it outlives the import's own reference.
  ASSERT_NE(renderer->mesh, nullptr);
  EXPECT_EQ(renderer->mesh->bounds.size(), glm::vec3(1.0f));
  ASSERT_NE(renderer->materials()[0], nullptr);
  EXPECT_EQ(renderer->materials()[0]->name, "Velvet");

  // The active URL is answered with the held template and needs no import, so the release makes no
  // difference here.
  request("/a.glb");  // the active URL: the same template again
  EXPECT_EQ(placement->received.back(), glb->glbGameObject);
  request("/b.glb");  // remembered
  finish();
  request("/a.glb");  // released: downloaded again
  finish();
  // One download each for A and B, and one more for A after its release; the other requests were
  // met from what was held.
  EXPECT_EQ(modelRequests(), 3u);
  EXPECT_EQ(glb->UrlsList.back(), server.url("/a.glb"));
}

TEST_F(ModelLoadingTest, HoldingAEndsTheDownloadWaitAsAFailure) {
  // The response stalls partway, so the wait would not end by itself during the frames run here.
  server.route("/stalled.glb", TestHttpResponse::cut("GLB:" + std::string(1000, 'x'), 10,
                                                     testing::TestHttpEnding::Stall));
  request("/stalled.glb");
  frames(30);
  EXPECT_TRUE(loading());
  scene().input().setKey(Key::A, true);
  // Held down over several frames because the download routine looks only every 0.1 s; a shorter
  // press could fall between two looks.
  frames(10);
  scene().input().setKey(Key::A, false);
  EXPECT_FALSE(loading());
  EXPECT_EQ(toast(), kGettingError);
  EXPECT_TRUE(dispatcher->activeObjectUrl.empty());
}

TEST_F(ModelLoadingTest, TemplateGoesToTheViewerWhenItsRootIsActiveWhenReady) {
  request("/a.glb");
  // Opened after the request and before the model is ready: where the template goes is decided at
  // the hand-over, not when the model is asked for.
  dispatcher->VrSceneHolder->setActive(true);  // the viewer opened while the model loaded
  finish();
  // The viewer shows a copy of it.
  ASSERT_EQ(dispatcher->VrSceneHolder->childCount(), 1u);
  // The held template is inactive, so the copy has to be switched on to be seen.
  EXPECT_TRUE(dispatcher->VrSceneHolder->child(0).activeSelf());
  EXPECT_TRUE(placement->received.empty());
}

TEST_F(ModelLoadingTest, BoundsCountActiveRenderersOnlyAndFixMetallicSkipsSkinnedMeshes) {
  GameObject& root = scene().createObject("Model");
  auto mesh = std::make_shared<Mesh>();
  mesh->bounds = Bounds::fromCenterSize(glm::vec3(0.0f), glm::vec3(2.0f));
  GameObject& hidden = scene().createObject("Hidden", &root);
  // If the hidden renderer counted, the box would reach to x = -51.
  hidden.transform().setPosition(glm::vec3(-50.0f, 0.0f, 0.0f));
  hidden.addComponent<MeshRenderer>().mesh = mesh;
  hidden.setActive(false);
  GameObject& skinned = scene().createObject("Skinned", &root);
  skinned.transform().setPosition(glm::vec3(0.0f, 5.0f, 0.0f));
  auto& skin = skinned.addComponent<SkinnedMeshRenderer>();
  skin.mesh = mesh;
  auto metal = std::make_shared<Material>();
  metal->setFloat("metallicFactor", 1.0f);
  skin.sharedMaterials = {metal};

  const Bounds box = MyGlbApi::GetBoundsForObject(&root);
  // The skinned mesh stands at height 5 and covers y 4 to 6. The box still starts at y = 0 because
  // the origin is always taken in.
  EXPECT_EQ(box.min, glm::vec3(-1.0f, 0.0f, -1.0f));
  EXPECT_EQ(box.max, glm::vec3(1.0f, 6.0f, 1.0f));
  const Bounds none = MyGlbApi::GetBoundsForObject(nullptr);
  // A null object gives a box of size zero that does not count as empty, so callers can use its
  // centre and size.
  EXPECT_FALSE(none.empty);
  EXPECT_EQ(none.size(), glm::vec3(0.0f));

  glb->FixMetallic(root);
  // Still 1: skinned renderers are passed over and keep their metal.
  EXPECT_EQ(skin.materials()[0]->getFloat("metallicFactor"), 1.0f);
}

TEST_F(ModelLoadingTest, FixMetallicLogsEachMaterialOnceForTheModelNotOncePerMesh) {
  GameObject& root = scene().createObject("Model");
  std::vector<MeshRenderer*> renderers;
  // Each call makes a renderer of its own, so a thousand parts can share one material the way a
  // large model does.
  auto addRenderer = [&](std::shared_ptr<Material> material) {
    auto& renderer = scene().createObject("Part", &root).addComponent<MeshRenderer>();
    renderer.sharedMaterials = {std::move(material)};
    renderers.push_back(&renderer);
  };
  auto named = [](std::string name) {
    auto material = std::make_shared<Material>();
    material->name = std::move(name);
    material->setFloat("metallicFactor", 1.0f);
    return material;
  };
  const auto oak = named("Oak");
  for (int i = 0; i < 1000; ++i)
    addRenderer(oak);
  addRenderer(named("Steel"));
  // Names are what is counted, so these two separate materials make one line in the log.
  addRenderer(named("Steel"));  // another material of the same name
  for (int i = 0; i < 40; ++i)
    addRenderer(named("Fabric " + std::to_string(i)));
  for (int i = 0; i < 3; ++i)
    addRenderer(nullptr);
  const std::size_t before = logTexts().size();

  glb->FixMetallic(root);
  for (MeshRenderer* renderer : renderers) {
    if (renderer->sharedMaterials[0]) {
      // Read through the renderer's slot, where the changed copy now stands in place of the
      // material put in above.
      EXPECT_EQ(renderer->sharedMaterials[0]->getFloat("metallicFactor"), 0.0f);
    }
  }
  EXPECT_EQ(oak->getFloat("metallicFactor"), 1.0f);  // the renderers' own copies changed
  const std::vector<std::string> all = logTexts();
  const std::vector<std::string> written(all.begin() + static_cast<std::ptrdiff_t>(before),
                                         all.end());
  // 42 names: the first 32 written, then how many more; the empty slots in one error.
  ASSERT_EQ(written.size(), 34u);
  EXPECT_EQ(written[0], "Oak");
  EXPECT_EQ(written[1], "Steel");
  EXPECT_EQ(written[2], "Fabric 0");
  EXPECT_EQ(written[31], "Fabric 29");
  EXPECT_EQ(written[32], "FixMetallic: 10 more material names");
  EXPECT_EQ(written[33], "FixMetallic: 3 empty material slots, the first on Part");
}

// Bundles: a manifest of named assets, the ".prefab" one a GLB scene.
class BundleLoadingTest : public ModelLoadingTest {
 protected:
  // Writes a real archive, so the tests also go through the app's own bundle reading. A failed
  // assertion leaves only this helper, and the path then stays without a route.
  void serveBundle(const std::string& path, const std::vector<BundleEntry>& entries) {
    auto written = writeAssetBundle(entries);
    ASSERT_TRUE(written) << written.error();
    server.route(path, TestHttpResponse::text(200, textOf(written.value())));
  }
  static BundleEntry material() {
    return {{"Oak.mat", BundleAssetKind::Material, "oak.json"}, bytesOf("{}")};
  }
  // The asset is chosen by the ".prefab" in its name. The default text carries the mark the fake
  // import accepts; other text gives a bundle that opens but whose model is refused.
  static BundleEntry prefab(const std::string& name, const std::string& glbText = "GLB:chair") {
    return {{name, BundleAssetKind::Prefab, "chair.glb"}, bytesOf(glbText)};
  }
};

TEST_F(BundleLoadingTest, PrefabAssetIsChosenLoadedAndHandedOverAfterTheBundleIsReleased) {
  serveBundle("/chair.bundle", {material(), prefab("Chair.prefab")});
  request("/chair.bundle");
  bool sawFull = false;
  ASSERT_TRUE(runUntil([&] {
    // Sampled while waiting, because the bar is hidden again with the overlay and its full state
    // could not be seen afterwards.
    sawFull = sawFull || (progressShown() && progressBar().value() == 1.0f);
    return !loading();
  }));
  finish();
  EXPECT_FALSE(progressShown());
  EXPECT_THAT(logsContaining("Asset objects names: "),
              ElementsAre("Asset objects names: Oak.mat, Chair.prefab"));
  EXPECT_THAT(logsContaining("loading progress: "), ::testing::Not(::testing::IsEmpty()));
  ASSERT_EQ(placement->received.size(), 1u);
  GameObject& templ = *placement->received[0];
  // The template takes the asset's name from the bundle, which lets other tests find it in the
  // scene.
  EXPECT_EQ(templ.name(), "Chair.prefab");
  EXPECT_FALSE(templ.activeSelf());
  EXPECT_NE(templ.getComponent<BoxCollider>(), nullptr);
  EXPECT_EQ(dispatcher->budleGameObject, &templ);
  // The import was let go at once; the template holds the model data.
  EXPECT_EQ(imports.at(0)->disposals, 1);
  EXPECT_NE(templ.getComponentInChildren<MeshRenderer>(true)->mesh, nullptr);
  EXPECT_EQ(dispatcher->modelDownloadsStarted(), 1u);

  request("/chair.bundle");
  EXPECT_FALSE(loading());
  EXPECT_EQ(placement->received.size(), 2u);
  EXPECT_EQ(modelRequests(), 1u);
}

// Bundles have no list of earlier imports to go back to, so once B has replaced A's template, A
// has to come from the server again.
TEST_F(BundleLoadingTest, AThenBThenADownloadsATwice) {
  serveBundle("/a.bundle", {prefab("A.prefab")});
  serveBundle("/b.bundle", {prefab("B.prefab")});
  for (const char* path : {"/a.bundle", "/b.bundle", "/a.bundle"}) {
    request(path);
    finish();
  }
  EXPECT_EQ(modelRequests(), 3u);
  EXPECT_EQ(dispatcher->modelDownloadsStarted(), 3u);
}

TEST_F(BundleLoadingTest, BundlesThatYieldNoModelEndInTheirToastAndCanBeRetried) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> serve;
    const char* toast;
  };
  // The toast tells the stages apart: a bundle that opened but gave no model ends in the treating
  // text, one that could not be fetched or opened in the connecting text. With no prefab the
  // choice falls back to index 0, here the material.
  const Case cases[] = {
      {"no prefab: the first asset, a material, is no scene object",
       [&](const std::string& path) { serveBundle(path, {material()}); }, kTreating},
      {"no assets at all", [&](const std::string& path) { serveBundle(path, {}); }, kTreating},
      {"a prefab the loader refuses",
       [&](const std::string& path) { serveBundle(path, {prefab("X.prefab", "junk")}); },
       kTreating},
      {"not a bundle",
       [&](const std::string& path) {
         server.route(path, TestHttpResponse::text(200, "GLB:not an archive"));
       },
       kConnecting},
      {"HTTP error",
       [&](const std::string& path) { server.route(path, TestHttpResponse::text(500, "")); },
       kConnecting},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A path of its own for each case keeps a route or an active URL of one case from affecting
    // the next.
    const std::string path = "/case" + std::to_string(index++) + ".bundle";
    c.serve(path);
    request(path);
    finish();
    EXPECT_EQ(toast(), c.toast);
    EXPECT_FALSE(progressShown());
    EXPECT_TRUE(dispatcher->activeObjectUrl.empty());
    EXPECT_TRUE(placement->received.empty());
    const std::size_t before = modelRequests();
    request(path);
    finish();
    // The retry must reach the server again, which it would not if the failed URL had stayed
    // active.
    EXPECT_EQ(modelRequests(), before + 1);
  }
  // The log is not cleared between cases and each path is asked for twice, so this is a total over
  // all ten requests.
  EXPECT_THAT(logsContaining("Assetbundle error: "), ::testing::SizeIs(6));
}

// A request that ends without a model must not leave the model of the article before on show
// in the viewer, nor waiting to be placed in the room.
TEST_F(BundleLoadingTest, AFailedRequestLeavesNoEarlierModelInTheViewerOrWaitingInTheRoom) {
  serveBundle("/refused.bundle", {prefab("X.prefab", "junk")});
  struct Case {
    const char* path;
    const char* toast;
  };
  for (const Case& c : {Case{"/missing.glb", kGettingError}, Case{"/broken.glb", kTreating},
                        Case{"/refused.bundle", kTreating}}) {
    SCOPED_TRACE(c.path);
    GameObject& viewer = *dispatcher->VrSceneHolder;
    // The viewer's state decides the destination, so each kind of failure is tried twice: first
    // with the viewer open, then with it closed and the model waiting in the room.
    viewer.setActive(true);
    request("/a.glb");
    finish();
    ASSERT_EQ(viewer.childCount(), 1u);
    request(c.path);
    finish();
    EXPECT_EQ(viewer.childCount(), 0u);
    EXPECT_EQ(toast(), c.toast);

    viewer.setActive(false);
    request("/a.glb");
    finish();
    // Makes sure there is a model to withdraw; without it the check after the failed request would
    // pass for nothing.
    ASSERT_TRUE(placement->waiting);
    request(c.path);
    finish();
    EXPECT_FALSE(placement->waiting);
    EXPECT_EQ(toast(), c.toast);
  }
}

// Cancel on the overlay: the download stops as cancelled, nothing is reported as a failure, the
// overlay goes off with the viewer left open, and asking again downloads again.
TEST_F(ModelLoadingTest, CancelStopsADownloadQuietlyAndAskingAgainStartsAfresh) {
  // 4,008 bytes in pieces of 8 with 100 ms between them would take about 50 seconds, so the
  // download is sure to be under way when the cancel comes.
  TestHttpResponse drip = TestHttpResponse::text(200, "GLB:drip" + std::string(4000, 'd'));
  drip.pieceBytes = 8;
  drip.pieceInterval = std::chrono::milliseconds(100);
  server.route("/drip.glb", drip);
  GameObject& cancel = object("LoadingPageUI/Click_CancelDownload");
  GameObject& viewer = *dispatcher->VrSceneHolder;
  viewer.setActive(true);
  request("/a.glb");
  finish();
  // The overlay is shared with other requests, and the button must appear only while a model
  // request is under way.
  ui().LoadingOn();  // a backend request: nothing to cancel
  frames(1);
  EXPECT_FALSE(cancel.activeInHierarchy());
  ui().LoadingOff();

  request("/drip.glb");
  // The model loaded before was the first request. Waiting for the second makes the cancel hit a
  // download that has reached the server.
  ASSERT_TRUE(runUntil([&] { return server.requestCount() == 2; }));
  frames(1);
  ASSERT_TRUE(loading());
  EXPECT_TRUE(cancel.activeInHierarchy());
  tap("LoadingPageUI/Click_CancelDownload");

  EXPECT_FALSE(loading());
  EXPECT_FALSE(progressShown());
  EXPECT_TRUE(dispatcher->activeObjectUrl.empty());
  EXPECT_FALSE(dispatcher->requestUnderWay());
  EXPECT_TRUE(viewer.activeInHierarchy());
  EXPECT_EQ(viewer.childCount(), 0u);  // the model before belongs to another article
  // Checked before any further wait, so the transfer must have been stopped and not merely
  // ignored.
  EXPECT_EQ(scene().http().inFlight(), 0u);
  // Gives a late failure report time to appear; the toast has to stay empty even then.
  frames(30);
  EXPECT_EQ(toast(), "");
  EXPECT_THAT(logsContaining("Model request cancelled: " + server.url("/drip.glb")),
              ::testing::SizeIs(1));
  EXPECT_THAT(logsContaining("Model download cancelled: " + server.url("/drip.glb")),
              ::testing::SizeIs(1));
  EXPECT_EQ(glb->UrlsList.size(), 1u);  // the cancelled download left nothing to remember

  server.route("/drip.glb", TestHttpResponse::text(200, "GLB:drip"));
  request("/drip.glb");
  finish();
  // The first model, the cancelled download and the fresh one: a cancelled download still counts
  // as started.
  EXPECT_EQ(dispatcher->modelDownloadsStarted(), 3u);
  EXPECT_EQ(viewer.childCount(), 1u);
}

// A cancel while the bundle's model is being loaded: the load ends, but its template is thrown
// away and the template held from before stays.
TEST_F(BundleLoadingTest, CancelDuringTheLoadHandsNothingOver) {
  serveBundle("/first.bundle", {prefab("First.prefab")});
  serveBundle("/chair.bundle", {material(), prefab("Chair.prefab")});
  request("/first.bundle");
  finish();
  ASSERT_EQ(placement->received.size(), 1u);
  Ref<GameObject> first = dispatcher->budleGameObject;

  request("/chair.bundle");
  // This line is logged once the bundle is open, and the fake load then still has to wait for a
  // frame, so the cancel falls inside the load. "Oak" rules out the first bundle, whose only asset
  // is "First.prefab".
  ASSERT_TRUE(runUntil([&] { return !logsContaining("Asset objects names: Oak").empty(); }));
  ASSERT_TRUE(dispatcher->requestUnderWay());
  tap("LoadingPageUI/Click_CancelDownload");
  EXPECT_FALSE(loading());
  finish();

  EXPECT_EQ(placement->received.size(), 1u);
  // The earlier template still exists but no longer waits to be placed, since it belongs to
  // another request.
  EXPECT_FALSE(placement->waiting);
  EXPECT_EQ(dispatcher->budleGameObject, first.get());
  // The model built by the cancelled load must not stay behind in the scene.
  EXPECT_EQ(scene().findByName("Chair.prefab"), nullptr);
  EXPECT_THAT(logsContaining("Model load cancelled: "), ::testing::SizeIs(1));
  EXPECT_EQ(toast(), "");
  request("/chair.bundle");
  finish();
  // One request for the first bundle and two for the chair: the cancelled one left nothing to
  // reuse.
  EXPECT_EQ(modelRequests(), 3u);
  ASSERT_EQ(placement->received.size(), 2u);
  EXPECT_EQ(placement->received[1]->name(), "Chair.prefab");
}

}  // namespace
}  // namespace habitaro

namespace habitaro {
namespace {

// The same roads on the platform's glTF loader and real GLB files.
class RealModelLoadingTest : public testing::AppFixture {
 protected:
  // The import factory is left as the launched app set it, so these tests run on the loader the
  // app uses.
  void SetUp() override {
    launch();
    dispatcher = host_->app().myArApi.get();
    glb = dispatcher->gameObject().getComponent<MyGlbApi>();
    placement = &scene().createObject("Placement").addComponent<RecordingPlacement>();
    dispatcher->artp = placement;
    const Bytes model = testing::makeFurnitureModel(2000, 3, 64);
    server.route("/a.glb", TestHttpResponse::text(200, textOf(model)));
    server.route("/b.glb",
                 TestHttpResponse::text(200, textOf(testing::makeFurnitureModel(500, 2, 0))));
    auto bundle =
        writeAssetBundle({{{"Oak.mat", BundleAssetKind::Material, "oak.json"}, bytesOf("{}")},
                          {{"Chair.prefab", BundleAssetKind::Prefab, "chair.glb"}, model}});
    server.route("/chair.bundle", TestHttpResponse::text(200, textOf(bundle.value())));
  }
  // Waits for the hand-over and not for the overlay, which for a GLB goes off before the model is
  // built. The count is taken before the call because an active URL is handed over during it. Only
  // for requests that should succeed; a failing one waits until the timeout.
  void request(const std::string& path) {
    const std::size_t before = placement->received.size();
    ui().LoadingOn();
    dispatcher->loadArArticle(server.url(path));
    ASSERT_TRUE(runUntil([&] { return placement->received.size() > before; }));
  }
  static void expectDrawable(GameObject& model) {
    // The argument takes in inactive objects, which is needed because templates are held switched
    // off.
    auto* renderer = model.getComponentInChildren<MeshRenderer>(true);
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->mesh, nullptr);
    EXPECT_GT(renderer->mesh->vertexCount, 0u);
    for (const auto& material : renderer->sharedMaterials)
      ASSERT_NE(material, nullptr);
  }

  TestHttpServer server;
  MyArApi* dispatcher = nullptr;
  MyGlbApi* glb = nullptr;
  RecordingPlacement* placement = nullptr;
};

TEST_F(RealModelLoadingTest, GlbTemplateHasAColliderAroundItAndNoMetal) {
  request("/a.glb");
  GameObject& templ = *placement->received[0];
  EXPECT_FALSE(templ.activeSelf());
  expectDrawable(templ);
  auto* collider = templ.getComponent<BoxCollider>();
  ASSERT_NE(collider, nullptr);
  // A product above zero rules out a collider that is flat along any axis.
  EXPECT_GT(collider->size.x * collider->size.y * collider->size.z, 0.0f);
  auto* renderer = templ.getComponentInChildren<MeshRenderer>(true);
  EXPECT_TRUE(renderer->hasOwnMaterials());
  for (const auto& material : renderer->materials()) {
    // The fallback of 1 makes a material without the value fail, so the 0 must really have been
    // set.
    EXPECT_EQ(material->getFloat("metallicFactor", 1.0f), 0.0f);
  }
}

TEST_F(RealModelLoadingTest, TemplateBuiltFromAReleasedImportStaysDrawable) {
  request("/a.glb");
  request("/b.glb");
  request("/a.glb");  // from memory: the template is built from A's import
  // B was downloaded last and stays; A's import goes although the present template was built from
  // it.
  glb->resetGltfList();
  ASSERT_THAT(glb->UrlsList, ElementsAre(server.url("/b.glb")));
  request("/a.glb");  // the active URL: the same template, A's import released
  expectDrawable(*placement->received.back());
}

// Cancel while a model is being loaded: the load's jobs are cancelled through the pool and stop
// after the mesh in hand, nothing is handed over, and asking again loads afresh. The import is
// held at its first mesh until the stop request arrives, so the cancel comes exactly there. A
// bundle's model loads under the overlay, whose button cancels it; a GLB's overlay is already off
// once its bytes are in (the download's end turns it off), so its cancel is called directly.
TEST_F(RealModelLoadingTest, CancelDuringAModelLoadStopsItsJobsWithinOneMesh) {
  const Bytes model = testing::makeFurnitureModel(2000, 12, 64);
  server.route("/slow.glb", TestHttpResponse::text(200, textOf(model)));
  auto bundle = writeAssetBundle({{{"Slow.prefab", BundleAssetKind::Prefab, "slow.glb"}, model}});
  server.route("/slow.bundle", TestHttpResponse::text(200, textOf(bundle.value())));
  for (const char* path : {"/slow.bundle", "/slow.glb"}) {
    SCOPED_TRACE(path);
    const std::size_t handedOver = placement->received.size();
    // Atomic because the listener runs on the pool's threads while the test reads these on its
    // own.
    std::atomic<int> meshesMade{0};
    std::atomic<bool> sawStop{false};
    glb->importFactory = [&](Scene& scene) {
      auto import = std::make_unique<GltfImport>(scene);
      import->setWorkListener([&](gltf::LoadStage stage, const std::stop_token& stop) {
        // Other stages return before the count is raised, so it covers geometry alone. Only the
        // first mesh is held; a later one would pass and be counted.
        if (stage != gltf::LoadStage::Geometry || ++meshesMade != 1) return;
      // Waits at most 10,000 times 1 ms, some ten seconds. A cancel that does not arrive thus ends
      // in a failed check instead of a test that hangs.
      for (int i = 0; i < 10000 && !stop.stop_requested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sawStop = stop.stop_requested();
      });
    return std::make_shared<GltfModelImport>(std::move(import));
  };
  ui().LoadingOn();
  dispatcher->loadArArticle(server.url(path));
  // Frames must go on running here, since the load is started from them and only then reaches its
  // first mesh on another thread.
  ASSERT_TRUE(runUntil([&] { return meshesMade.load() > 0; }));
  ASSERT_TRUE(dispatcher->requestUnderWay());
  if (std::string(path) == "/slow.bundle") {
    tap("LoadingPageUI/Click_CancelDownload");
  } else {
    dispatcher->Click_CancelDownload();
  }
  // The listener refers to counters that live in this pass of the loop, so the jobs must have
  // ended before the pass does.
  ASSERT_TRUE(runUntil([&] { return dispatcher->modelWorkInProgress() == 0; }));

  EXPECT_TRUE(sawStop) << "the cancel did not reach the load's jobs";
  // One mesh was in hand when the stop came; a count of 2 would mean that the jobs went on to the
  // next.
  EXPECT_EQ(meshesMade, 1) << "meshes were still made after the cancel";
  EXPECT_EQ(placement->received.size(), handedOver);
  const std::vector<std::string> lines = logTexts();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Model load cancelled: " + server.url(path)), 1);
}
// The GLB came last in the loop, so this is the import that was cancelled there.
EXPECT_EQ(glb->gltf->error(), "loading was cancelled");
EXPECT_TRUE(glb->UrlsList.empty()) << "a cancelled load is not remembered";

// The factory set in the loop refers to variables that are gone by now, so it has to be replaced
// before anything is loaded again.
glb->importFactory = gltfModelImports();
request("/slow.glb");
expectDrawable(*placement->received.back());
}

// Takes the bundle road with a real GLB inside: the template must still be drawable although its
// import is not kept.
TEST_F(RealModelLoadingTest, BundlePrefabBecomesADrawableTemplate) {
  request("/chair.bundle");
  GameObject& templ = *placement->received[0];
  EXPECT_EQ(templ.name(), "Chair.prefab");
  expectDrawable(templ);
  EXPECT_NE(templ.getComponent<BoxCollider>(), nullptr);
}

}  // namespace
}  // namespace habitaro
