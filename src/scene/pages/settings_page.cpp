#include "scene/pages/page_context.h"

namespace habitaro {

void buildSettingsPage(PageContext&, GameObject&) {}

}  // namespace habitaro
