#pragma once

// Basis Universal payloads of a KTX2 file into what the GPU or the CPU reads: ETC2 blocks (RGB,
// or RGBA with EAC alpha), which every GLES 3.0 device decodes in hardware, or RGBA8 texels.

#include <optional>
#include <string>

#include "platform/image/ktx2_reader.h"
#include "platform/image/ktx2_texture.h"
#include "platform/ui/texture.h"

namespace habitaro::ktx2 {

// Every level as ETC2, RGBA when the file has alpha. Rows stay as the file has them, top to
// bottom (unlike Texture's). Nullopt with `error` saying where when the payload is damaged.
std::optional<CompressedTexture> transcodeToEtc2(const File& file, std::string& error);

// The largest level as RGBA8 texels, rows bottom to top as Texture keeps them.
std::optional<Texture> transcodeToRgba(const File& file, std::string& error);

}  // namespace habitaro::ktx2
