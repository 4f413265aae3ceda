#pragma once

#include <memory>

#include "platform/ui/texture.h"

namespace habitaro {

// The two pictures of the password show/hide button, drawn in code: an open eye (the text is
// masked, tap to show it) and the same eye struck through (the text is plain, tap to hide it).
// Dark grey on transparent, so the button's tint colours them.
std::shared_ptr<const Texture> makeShowPasswordPicture();
std::shared_ptr<const Texture> makeHidePasswordPicture();

}  // namespace habitaro
