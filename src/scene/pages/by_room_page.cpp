#include "scene/pages/page_context.h"

namespace habitaro {

void buildByRoomPage(PageContext&, GameObject&) {}

}  // namespace habitaro
