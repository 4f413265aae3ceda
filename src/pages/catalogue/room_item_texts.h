#pragma once

#include <vector>

#include "platform/game_object.h"
#include "platform/ui/text.h"

namespace habitaro {

// The text widgets of an item and of everything below it, inactive ones included, depth first
// in child order: the order in which an item template's labels are filled.
std::vector<Text*> roomItemTexts(const GameObject& item);

}  // namespace habitaro
