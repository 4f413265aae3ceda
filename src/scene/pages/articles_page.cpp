#include "scene/pages/page_context.h"

namespace habitaro {

void buildArticlesPage(PageContext&, GameObject&) {}

}  // namespace habitaro
