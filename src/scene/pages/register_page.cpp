#include "scene/pages/page_context.h"

namespace habitaro {

void buildRegisterPage(PageContext&, GameObject&) {}

}  // namespace habitaro
