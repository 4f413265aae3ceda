/*
 * Gathers text widgets by recursion, adding an object's own before those of its children; the
 * result holds plain pointers and owns none of the widgets.
 */
#include "pages/catalogue/room_item_texts.h"

namespace habitaro {
namespace {

void collect(const GameObject& object, std::vector<Text*>& texts) {
  for (Text* text : object.getComponents<Text>())
    texts.push_back(text);
  for (std::size_t i = 0; i < object.childCount(); ++i)
    collect(object.child(i), texts);
}

}  // namespace

std::vector<Text*> roomItemTexts(const GameObject& item) {
  std::vector<Text*> texts;
  collect(item, texts);
  return texts;
}

}  // namespace habitaro
