#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"

namespace habitaro {

// Lays its entries out side by side, each an equal share of their parent's width, in the order
// given; an entry that is not active in the hierarchy takes no share. Entries may sit under
// different parents as long as those parents span the same width (a menu and the groups that
// fill it), so a row can mix entries that every mode shows with entries of one mode only.
class EvenRow : public Component {
 public:
  std::vector<Ref<GameObject>> entries;

  // Also when it comes on, so that a row shown in the middle of a frame is in place at once.
  void onEnable() override { layout(); }
  void layout() override;
  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
