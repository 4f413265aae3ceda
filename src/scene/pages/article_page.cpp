#include "scene/pages/page_context.h"

namespace habitaro {

void buildArticlePage(PageContext&, GameObject&) {}

}  // namespace habitaro
