#pragma once

#include <memory>
#include <utility>

#include "content/model_import.h"
#include "platform/gltf/gltf_import.h"

namespace habitaro {

// The platform's glTF loader behind the content components' import interface.
class GltfModelImport : public ModelImport {
 public:
  explicit GltfModelImport(Scene& scene) : import_(std::make_unique<GltfImport>(scene)) {}
  // An import set up by the caller (limits, listeners).
  explicit GltfModelImport(std::unique_ptr<GltfImport> import) : import_(std::move(import)) {}

  Routine load(std::vector<std::uint8_t> glb) override { return import_->load(std::move(glb)); }
  bool loaded() const override { return import_->state() == GltfImport::State::Loaded; }
  std::string error() const override { return import_->error(); }
  Routine instantiateMainScene(GameObject& parent) override {
    return import_->instantiateMainScene(parent);
  }
  void dispose() override { import_->dispose(); }
  void setModelName(const std::string& name) override { import_->setModelName(name); }
  void cancel() override { import_->cancel(); }

 private:
  std::unique_ptr<GltfImport> import_;
};

// Imports on the platform's glTF loader with its default limits.
inline ModelImportFactory gltfModelImports() {
  return [](Scene& scene) { return std::make_shared<GltfModelImport>(scene); };
}

}  // namespace habitaro
