#include "scene/pages/page_context.h"

namespace habitaro {

void buildFirstPage(PageContext&, GameObject&) {}

}  // namespace habitaro
