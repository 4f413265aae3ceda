#include "scene/pages/page_context.h"

namespace habitaro {

void buildLoginPage(PageContext&, GameObject&) {}

}  // namespace habitaro
