#include "scene/pages/page_context.h"

namespace habitaro {

void buildYourArticlesPage(PageContext&, GameObject&) {}

}  // namespace habitaro
