#pragma once

#include <memory>

#include "platform/ui/texture.h"

namespace habitaro {

// The picture shown where a remote picture could not be loaded: a quiet grey tile with a broken
// frame mark, drawn in code so the app needs no asset file for it.
std::shared_ptr<const Texture> makeErrorPicture();

}  // namespace habitaro
