/*
 * Has uriparser check the whole text against the grammar, then accepts it if a scheme was found.
 */
#include "platform/text/uri.h"

#include <uriparser/Uri.h>

namespace habitaro {

bool isWellFormedAbsoluteUri(std::string_view text) {
  if (text.empty()) return false;
  UriUriA uri;
  const char* errorPosition = nullptr;
  if (uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorPosition) !=
      URI_SUCCESS) {
    return false;
  }
  // Read before the members are freed. A relative reference parses too but has no scheme.
  const bool absolute = uri.scheme.first != nullptr;
  uriFreeUriMembersA(&uri);
  return absolute;
}

}  // namespace habitaro
