#include "scene/pages/page_context.h"

namespace habitaro {

void buildMainArticlesPage(PageContext&, GameObject&) {}

}  // namespace habitaro
