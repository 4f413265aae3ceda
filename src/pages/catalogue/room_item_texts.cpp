/*
 * Gathers the Text components of an item and its descendants by walking the tree and appending
 * each object's texts as the walk reaches it.
 */
#include "pages/catalogue/room_item_texts.h"

#include "platform/tree_walk.h"

namespace habitaro {
namespace {

void collect(const GameObject& top, std::vector<Text*>& texts) {
  walkTree(top, [&](const GameObject& object) {
    for (Text* text : object.getComponents<Text>())
      texts.push_back(text);
    return TreeWalk::Descend;
  });
}

}  // namespace

std::vector<Text*> roomItemTexts(const GameObject& item) {
  std::vector<Text*> texts;
  collect(item, texts);
  return texts;
}

}  // namespace habitaro
