/*
 * On each enable, shows the message unless models is set and its artp is too.
 */
#include "scene/tools/ar_placement_notice.h"

namespace habitaro {

void ArPlacementNotice::onEnable() {
  if (message) message->setActive(!models || !models->artp);
}

void ArPlacementNotice::remapRefs(const EntityRemap& remap) {
  models.remap(remap);
  message.remap(remap);
}

}  // namespace habitaro
