#include "scene/pages/page_context.h"

namespace habitaro {

void buildYourStoresPage(PageContext&, GameObject&) {}

}  // namespace habitaro
