#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/ui/texture.h"

namespace habitaro {

// The pixels of the current read framebuffer, (0, 0) to (width, height), as RGBA8 with rows bottom
// to top (as Textures hold them) and straight alpha: the premultiplied colour the UI pass leaves is
// divided out again. nullopt when the size is empty or GL reports an error.
std::optional<Texture> readFramebuffer(int width, int height);

// Writes `picture` as a PNG file (through the project's PNG encoder, rows flipped to top first as
// the format wants). False with `error` filled when it cannot be encoded or written.
bool writePngFile(const Texture& picture, const std::filesystem::path& file,
                  std::string* error = nullptr);

}  // namespace habitaro
