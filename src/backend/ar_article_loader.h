#pragma once

#include <string>

#include "platform/component.h"

namespace habitaro {

// What pages may ask of the model dispatcher, which stands above them: show an article's 3D
// model. The result arrives later in the viewer or in AR placement.
class ArArticleLoader : public Component {
 public:
  // `url` is a well-formed absolute URL; the caller has turned the loading overlay on.
  virtual void loadArArticle(const std::string& url) = 0;
};

}  // namespace habitaro
