#include "scene/pages/page_context.h"

namespace habitaro {

void buildResetPasswordPage(PageContext&, GameObject&) {}

}  // namespace habitaro
