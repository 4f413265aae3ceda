/*
 * Shows the pictures of one folder as a sheet of tappable tiles and passes the choice to the
 * stored answer. pickImage lists the files and builds the sheet with empty tiles, and poll then
 * fills the tiles over the following frames. Taps on a tile, on Cancel or on the scrim end in
 * close, which removes the sheet before it calls the answer. pictures_ and thumbnails_ run in
 * parallel while the sheet is open: the same index means the same file.
 */
#include "platform/device/gallery_sheet_picker.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/device/picture_loader.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace habitaro {
namespace {

constexpr Color kScrim{0.06f, 0.07f, 0.09f, 0.55f};
constexpr Color kSheet{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kWell{0.91f, 0.92f, 0.94f, 1.0f};
constexpr Color kInk{0.10f, 0.12f, 0.14f, 1.0f};
constexpr Color kMuted{0.42f, 0.45f, 0.50f, 1.0f};
constexpr Color kClear{0.0f, 0.0f, 0.0f, 0.0f};
// Limits how many files poll tries to decode in one frame, which keeps frames short while a large
// folder fills in.
constexpr int kThumbnailsPerFrame = 2;

// Goes by the extension alone, in either case: "IMG.JPG" counts. The unsigned char parameter
// matters because tolower is undefined for negative values other than EOF.
bool isPictureName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

// The picture files of `folder` by name, or nullopt when it cannot be read.
std::optional<std::vector<std::filesystem::path>> picturesIn(const std::filesystem::path& folder) {
  std::error_code failure;
  std::filesystem::directory_iterator entries(folder, failure);
  if (failure) return std::nullopt;
  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : entries) {
    std::error_code ignored;
    if (entry.is_regular_file(ignored) && isPictureName(entry.path())) {
      pictures.push_back(entry.path());
    }
  }
  // Directory entries come in no particular order, so the sort has to precede the cut: the
  // pictures kept are then the first by name on every run.
  std::sort(pictures.begin(), pictures.end());
  if (pictures.size() > GallerySheetPicker::kMostPictures) {
    pictures.resize(GallerySheetPicker::kMostPictures);
  }
  return pictures;
}

// Looks at the scene's root objects only and takes the first one with a Canvas; null when there is
// none.
GameObject* findCanvas(Scene& scene) {
  for (std::size_t i = 0; i < scene.rootCount(); ++i) {
    if (scene.root(i).getComponent<Canvas>()) return &scene.root(i);
  }
  return nullptr;
}

// Adds the object's RectTransform and returns it, so that the caller can go on adjusting it, as
// open does with the insets and the pivot.
RectTransform& placed(GameObject& object, glm::vec2 anchorMin, glm::vec2 anchorMax,
                      glm::vec2 position = glm::vec2(0.0f), glm::vec2 size = glm::vec2(0.0f)) {
  auto& rect = object.addComponent<RectTransform>();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return rect;
}

Image& filled(GameObject& object, Color color, float radius = 0.0f) {
  auto& image = object.addComponent<Image>();
  image.color = color;
  image.cornerRadius = radius;
  return image;
}

// The text sits on a child stretched over `parent`. It is no raycast target, so the label on the
// Cancel button does not take the taps meant for the button.
Text& line(Scene& scene, GameObject& parent, const std::string& name, const std::string& text,
           float size, Color color, TextAlign alignment) {
  GameObject& object = scene.createObject(name, &parent);
  placed(object, glm::vec2(0.0f), glm::vec2(1.0f));
  auto& label = object.addComponent<Text>();
  label.text = text;
  label.fontSize = size;
  label.color = color;
  label.alignment = alignment;
  label.raycastTarget = false;
  return label;
}

}  // namespace

GallerySheetPicker::GallerySheetPicker(Scene& scene, std::filesystem::path folder)
    : scene_(&scene), folder_(std::move(folder)) {}

GallerySheetPicker::~GallerySheetPicker() = default;

std::filesystem::path GallerySheetPicker::defaultFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && *pictures) {
    return pictures;
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / "Pictures";
  }
  return std::filesystem::current_path();
}

PickerPermission GallerySheetPicker::pickImage(std::string_view, std::string_view title,
                                               Answer answer) {
  // The earlier request is closed before the new answer is stored; the other way round, close
  // would give the new caller the none meant for the old one.
  if (answer_) close(std::nullopt);
  answer_ = std::move(answer);
  std::optional<std::vector<std::filesystem::path>> pictures = picturesIn(folder_);
  if (!pictures) {
    scene_->log().warning("The gallery folder " + folder_.string() + " cannot be read.");
    // The answer is left to poll, so the caller has the return value in hand before its callback
    // runs.
    answerNoneNextFrame_ = true;
    return PickerPermission::Denied;
  }
  pictures_ = std::move(*pictures);
  open(title);
  return PickerPermission::Granted;
}

void GallerySheetPicker::open(std::string_view title) {
  GameObject* canvas = findCanvas(*scene_);
  if (!canvas) {
    scene_->log().error("The gallery has no canvas to show its sheet on.");
    // pickImage still returns Granted in this case; the caller learns from a none answer that
    // nothing was picked.
    answerNoneNextFrame_ = true;
    return;
  }
  // Step 1: a scrim over the app (a tap on it cancels) and the sheet on its lower part.
  GameObject& scrim = scene_->createObject("GallerySheet", canvas);
  placed(scrim, glm::vec2(0.0f), glm::vec2(1.0f));
  filled(scrim, kScrim);
  // The listener keeps a plain `this`, so the picker has to outlive the sheet it opened.
  scrim.addComponent<Button>().onClick.addListener([this] { close(std::nullopt); });
  // sheet_ refers to the scrim, the top of the tree built here, and not to the object named
  // "Sheet": close has to destroy the scrim as well.
  sheet_ = scrim;
  GameObject& sheet = scene_->createObject("Sheet", &scrim);
  placed(sheet, glm::vec2(0.0f), glm::vec2(1.0f, 0.75f));
  filled(sheet, kSheet, 40.0f);

  // Step 2: the title and the cancel button along the sheet's top.
  GameObject& heading = scene_->createObject("Title", &sheet);
  placed(heading, glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f), glm::vec2(-140.0f, -90.0f),
         glm::vec2(-360.0f, 120.0f));
  line(*scene_, heading, "Text", title.empty() ? "Choose a picture" : std::string(title), 56.0f,
       kInk, TextAlign::MiddleLeft);
  GameObject& cancel = scene_->createObject("Cancel", &sheet);
  placed(cancel, glm::vec2(1.0f, 1.0f), glm::vec2(1.0f, 1.0f), glm::vec2(-170.0f, -90.0f),
         glm::vec2(260.0f, 110.0f));
  filled(cancel, kWell, 28.0f);
  cancel.addComponent<Button>().onClick.addListener([this] { close(std::nullopt); });
  line(*scene_, cancel, "Text", "Cancel", 40.0f, kInk, TextAlign::MiddleCenter);

  // Step 3: the thumbnails in a scrolling grid, three a row; without pictures, a note.
  GameObject& view = scene_->createObject("Pictures", &sheet);
  placed(view, glm::vec2(0.0f), glm::vec2(1.0f)).setInsetFromEdges(40.0f, 40.0f, 180.0f, 40.0f);
  filled(view, kClear);
  auto& scroll = view.addComponent<ScrollRect>();
  GameObject& content = scene_->createObject("Content", &view);
  auto& contentRect = placed(content, glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
  contentRect.pivot = glm::vec2(0.5f, 1.0f);
  scroll.content = contentRect;
  scroll.viewport = view.getComponent<RectTransform>();
  scroll.scrollSensitivity = 50.0f;
  auto& grid = content.addComponent<GridLayoutGroup>();
  grid.constraintCount = 3;
  grid.cellSize = glm::vec2(320.0f, 320.0f);
  grid.spacing = glm::vec2(20.0f, 20.0f);
  if (pictures_.empty()) {
    // The note hangs on the view, not on the content, where the grid would lay it out as a cell.
    line(*scene_, view, "Empty", "No pictures in " + folder_.string(), 40.0f, kMuted,
         TextAlign::UpperCenter);
  }
  thumbnails_.clear();
  nextThumbnail_ = 0;
  // Each tile starts as a grey placeholder without a texture. No file is opened here, so building
  // the sheet does not depend on the size of the pictures.
  for (const std::filesystem::path& file : pictures_) {
    GameObject& cell = scene_->createObject(file.filename().string(), &content);
    placed(cell, glm::vec2(0.0f, 1.0f), glm::vec2(0.0f, 1.0f));
    auto& picture = cell.addComponent<RawImage>();
    picture.color = kWell;
    picture.cornerRadius = 24.0f;
    // The listener owns a copy of the path, and close takes its argument by value, so the path
    // outlives the button that close destroys.
    cell.addComponent<Button>().onClick.addListener([this, path = file.string()] { close(path); });
    // One entry is added per file, in the order of pictures_, because poll uses one index for both
    // lists.
    thumbnails_.emplace_back(&picture);
  }
}

// Ends the request, picked or cancelled. The answer comes last because it may call pickImage
// again: by then the old sheet is gone and answer_ is empty, so the new request is neither closed
// nor overwritten. Without a stored answer only the sheet is removed.
void GallerySheetPicker::close(std::optional<std::string> path) {
  if (GameObject* sheet = sheet_.get()) scene_->destroy(*sheet);
  sheet_ = nullptr;
  // With the list empty, poll has no more tiles to load.
  thumbnails_.clear();
  if (Answer answer = std::exchange(answer_, nullptr)) answer(std::move(path));
}

void GallerySheetPicker::poll() {
  if (answerNoneNextFrame_) {
    answerNoneNextFrame_ = false;
    close(std::nullopt);
    return;
  }
  // A few thumbnails a frame; a file that cannot be shown keeps its grey tile.
  for (int loaded = 0; loaded < kThumbnailsPerFrame && nextThumbnail_ < thumbnails_.size();
       ++nextThumbnail_) {
    RawImage* thumbnail = thumbnails_[nextThumbnail_].get();
    // A tile that no longer exists is passed over without using up the frame's budget.
    if (!thumbnail) continue;
    PictureLoadOptions options;
    options.maxSize = kThumbnailSide;
    if (std::optional<Texture> picture = loadPictureAtPath(pictures_[nextThumbnail_], options)) {
      // Square tiles show the middle of each picture, undistorted.
      const float aspect = static_cast<float>(picture->width) / static_cast<float>(picture->height);
      // The longer side is cut to the length of the shorter. For 400 x 300 the aspect is 1.333 and
      // `part` is (0.75, 1), so uvRect runs from (0.125, 0) to (0.875, 1).
      const glm::vec2 part =
          aspect > 1.0f ? glm::vec2(1.0f / aspect, 1.0f) : glm::vec2(1.0f, aspect);
      thumbnail->uvRect = Rect{(glm::vec2(1.0f) - part) * 0.5f, (glm::vec2(1.0f) + part) * 0.5f};
      thumbnail->texture = std::make_shared<const Texture>(std::move(*picture));
      // White replaces the placeholder grey, so that the tile no longer tints the picture.
      thumbnail->color = kSheet;
    }
    // Failed files count too, since trying them also costs time.
    ++loaded;
  }
}

}  // namespace habitaro
