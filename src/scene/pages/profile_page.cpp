#include "scene/pages/page_context.h"

namespace habitaro {

void buildProfilePage(PageContext&, GameObject&) {}

}  // namespace habitaro
