#include "scene/pages/page_context.h"

namespace habitaro {

void buildSearchingPage(PageContext&, GameObject&) {}

}  // namespace habitaro
