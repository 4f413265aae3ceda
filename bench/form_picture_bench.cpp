// Picking a camera photo for a seller's form: a 4000x3000 JPEG file to the 200x200 PNG's Base64
// text the form sends, against a peer doing the same with stb_image and stb_image_resize.
//
//   FormPictureFromGallery  loadFormPicture, the forms' own step: the picker's loader (a JPEG
//                           decoded at a reduced scale, averaged down to 200 on its longer side),
//                           the centre cut to 200x200 through the GPU resizer (mipmapped source),
//                           PNG encoding and Base64
//   PeerStbFromGallery      stbi_load of the same file to RGBA at full size, stbir_resize_uint8
//                           of its centre square straight to 200x200, then the same PNG encoder and
//                           Base64 (so the two differ in decoding and resizing only)
//
// The photo is smooth gradients with noise at quality 85 (4:2:0, as cameras write it). Both
// results are checked to be 200x200 and close in colour before timing; time is per picture, in
// real time, the GPU context made before the first one.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#include <stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

#include "pages/seller/form_picture.h"
#include "platform/image/picture_codec.h"
#include "platform/scene.h"
#include "platform/temporary_directory.h"
#include "platform/text/base64.h"

namespace habitaro {
namespace {

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
constexpr int kSide = 200;

Texture photo() {
  Texture picture{kPhotoWidth, kPhotoHeight,
                  std::vector<std::uint8_t>(std::size_t{kPhotoWidth} * kPhotoHeight * 4), ""};
  std::minstd_rand random(7);
  std::uniform_int_distribution<int> noise(-10, 10);
  const auto channel = [&](int value) {
    return static_cast<std::uint8_t>(std::clamp(value + noise(random), 0, 255));
  };
  for (int row = 0; row < kPhotoHeight; ++row) {
    for (int x = 0; x < kPhotoWidth; ++x) {
      std::uint8_t* pixel = &picture.rgba[(static_cast<std::size_t>(row) * kPhotoWidth + x) * 4];
      pixel[0] = channel(x * 255 / kPhotoWidth);
      pixel[1] = channel(row * 255 / kPhotoHeight);
      pixel[2] = channel(128 + (x + row) % 96);
      pixel[3] = 255;
    }
  }
  return picture;
}

// The photo as a file in a folder of its own, written once.
const std::string& photoFile() {
  static const TemporaryDirectory folder;
  static const std::string file = [] {
    const std::vector<std::uint8_t> jpeg = encodeJpeg(photo(), 85);
    const std::string path = (folder.path() / "photo.jpg").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
    return path;
  }();
  return file;
}

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// stb's way: the whole photo decoded, its centre square resized to 200x200 (rows top to bottom),
// then the same PNG and Base64 steps as ours.
std::string peerBase64(const std::string& file, Texture* picture = nullptr) {
  int width = 0;
  int height = 0;
  int channels = 0;
  const std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load(file.c_str(), &width, &height, &channels, 4));
  if (!pixels) return {};
  const int side = std::min(width, height);
  const stbi_uc* corner =
      pixels.get() +
      (static_cast<std::size_t>((height - side) / 2) * width + (width - side) / 2) * 4;
  Texture resized{kSide, kSide, std::vector<std::uint8_t>(std::size_t{kSide} * kSide * 4), ""};
  if (!stbir_resize_uint8(corner, side, side, width * 4, resized.rgba.data(), kSide, kSide, 0, 4)) {
    return {};
  }
  const std::string text = base64Encode(encodePng(resized));
  if (picture) *picture = std::move(resized);
  return text;
}

// The forms' step on a scene of its own (its GPU context is made by the first call).
class FormOnAScene {
 public:
  FormOnAScene() : form_(&scene_.createObject("Form").addComponent<Component>()) {}
  std::optional<FormPicture> pick(const std::string& file) {
    return loadFormPicture(*form_, file, glm::vec2(kSide, kSide));
  }

 private:
  Scene scene_;
  Component* form_;
};

void FormPictureFromGallery(benchmark::State& state) {
  const std::string& file = photoFile();
  FormOnAScene form;
  const std::optional<FormPicture> first = form.pick(file);
  Texture peer;
  peerBase64(file, &peer);
  if (!first || first->texture->width != kSide || first->texture->height != kSide) {
    state.SkipWithError("the form's step gave no 200x200 picture");
    return;
  }
  // Rows run bottom to top in ours, top to bottom in stb's: compare the middle pixel.
  const std::uint8_t* mine =
      &first->texture->rgba[(std::size_t{kSide} / 2 * kSide + kSide / 2) * 4];
  const std::uint8_t* theirs = &peer.rgba[(std::size_t{kSide} / 2 * kSide + kSide / 2) * 4];
  for (int c = 0; c < 3; ++c) {
    if (std::abs(mine[c] - theirs[c]) > 12) {
      state.SkipWithError("the form's picture and the peer's differ in colour");
      return;
    }
  }
  for (auto _ : state) {
    std::optional<FormPicture> picture = form.pick(file);
    benchmark::DoNotOptimize(picture);
  }
  state.counters["base64_bytes"] = static_cast<double>(first->base64Png.size());
}
BENCHMARK(FormPictureFromGallery)->Unit(benchmark::kMillisecond)->UseRealTime();

void PeerStbFromGallery(benchmark::State& state) {
  const std::string& file = photoFile();
  const std::string first = peerBase64(file);
  if (first.empty()) {
    state.SkipWithError("stb could not read or resize the photo");
    return;
  }
  for (auto _ : state) {
    std::string text = peerBase64(file);
    benchmark::DoNotOptimize(text);
  }
  state.counters["base64_bytes"] = static_cast<double>(first.size());
}
BENCHMARK(PeerStbFromGallery)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace habitaro
