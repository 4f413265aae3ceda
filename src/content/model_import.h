#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/routine.h"

namespace habitaro {

class GameObject;
class Scene;

// One loaded model file as the content components use it: load bytes, build the model under a
// parent, dispose. Models built from an import share its meshes, materials and pictures, so
// disposing the import never takes them from a model that still shows them.
class ModelImport {
 public:
  virtual ~ModelImport() = default;

  // A child routine that ends once the bytes are loaded or refused (loaded() and error() tell).
  virtual Routine load(std::vector<std::uint8_t> glb) = 0;
  virtual bool loaded() const = 0;
  // Why the load failed; empty otherwise.
  virtual std::string error() const = 0;
  // A child routine that builds the file's main scene below `parent`.
  virtual Routine instantiateMainScene(GameObject& parent) = 0;
  // Drops the import's own hold on the model data; safe to call twice.
  virtual void dispose() = 0;
  // What the log calls the model (its file's name), set before load().
  virtual void setModelName(const std::string&) {}
  // Ends a load under way early: load() then ends refused, in a later frame. Nothing happens
  // without one.
  virtual void cancel() = 0;
};

// Makes a fresh, empty import with default settings.
using ModelImportFactory = std::function<std::shared_ptr<ModelImport>(Scene&)>;

}  // namespace habitaro
