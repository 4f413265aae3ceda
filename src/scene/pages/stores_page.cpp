#include "scene/pages/page_context.h"

namespace habitaro {

void buildStoresPage(PageContext&, GameObject&) {}

}  // namespace habitaro
