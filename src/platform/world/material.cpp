/*
 * Keeps a material's properties in three separate maps, so one name can hold a float, a colour and
 * a texture at once. The setters share setIn(), which overwrites or inserts; the getters never
 * insert, and answer a missing name with the caller's fallback or a null texture.
 */
#include "platform/world/material.h"

namespace habitaro {

namespace {

template <class Map, class Value>
void setIn(Map& map, std::string_view property, Value value) {
  // The maps' std::less<> lets find() take the string_view as it is; a std::string is built only
  // for a new property.
  auto found = map.find(property);
  if (found == map.end()) {
    map.emplace(std::string(property), std::move(value));
  } else {
    found->second = std::move(value);
  }
}

}  // namespace

void Material::setFloat(std::string_view property, float value) {
  setIn(floats_, property, value);
}

float Material::getFloat(std::string_view property, float fallback) const {
  auto found = floats_.find(property);
  return found == floats_.end() ? fallback : found->second;
}

bool Material::hasFloat(std::string_view property) const {
  return floats_.find(property) != floats_.end();
}

void Material::setColor(std::string_view property, glm::vec4 value) {
  setIn(colors_, property, value);
}

glm::vec4 Material::getColor(std::string_view property, glm::vec4 fallback) const {
  auto found = colors_.find(property);
  return found == colors_.end() ? fallback : found->second;
}

void Material::setTexture(std::string_view property,
                          std::shared_ptr<const MaterialTexture> texture) {
  // Null erases the entry, so a stored texture is never null.
  if (!texture) {
    auto found = textures_.find(property);
    if (found != textures_.end()) textures_.erase(found);
    return;
  }
  setIn(textures_, property, std::move(texture));
}

const std::shared_ptr<const MaterialTexture>& Material::getTexture(
    std::string_view property) const {
  // Static because a reference to it is returned and must outlive the call.
  static const std::shared_ptr<const MaterialTexture> kNone;
  auto found = textures_.find(property);
  return found == textures_.end() ? kNone : found->second;
}

}  // namespace habitaro
