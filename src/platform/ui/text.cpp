#include "platform/ui/text.h"

#include "platform/ui/utf8.h"

namespace habitaro {

std::string Text::shownPart(std::string_view text) {
  // A character is at most four bytes, so this many bytes always hold more than the label shows.
  constexpr std::size_t kHeadBytes = (kMaxShownCharacters + 1) * 4;
  if (text.size() <= kHeadBytes) return std::string(text);
  std::size_t cut = kHeadBytes;
  while (cut > 0 && isUtf8Continuation(static_cast<unsigned char>(text[cut])))
    --cut;
  return std::string(text.substr(0, cut));
}

}  // namespace habitaro
