#pragma once

#include <optional>
#include <vector>

#include "platform/ui/rect.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {

class GameObject;
class ScrollRect;

// What the scroll views met on the way down a walk of the UI (the UI renderer's, the event
// system's hit test) mean for the objects below them:
// - a scroll view's viewport clips its own object and everything below it;
// - the children of a scroll view's content are its items. An item whose rect lies wholly outside
//   the clip is not walked at all: not drawn, not hit. What an item shows stays inside its rect,
//   so nothing visible is lost; a list of any length then costs what its visible items cost, plus
//   one rect test for each of the others.
//
// A scroll view counts from the moment the walk reaches its object, so its viewport and its
// content are that object or lie below it (as for every scroll view the app builds).
class ScrollClips {
 public:
  // Notes the scroll views on `object`, which the walk has just reached (active in the
  // hierarchy).
  void enter(const GameObject& object);
  // Notes one scroll view, for a walk that looks at the components itself.
  void add(const ScrollRect& scroll);
  bool clips(const GameObject& object) const;
  bool holdsItems(const GameObject& object) const;

 private:
  std::vector<const GameObject*> viewports_;
  std::vector<const GameObject*> contents_;
};

// The rect, in canvas units, of `child`, an item of a content laid out in `contentFrame`, when the
// item may be skipped on it: nullopt for an item that is inactive, has no rect, or is turned
// about z (its rect is not where it draws), which the walk visits as it would any object.
std::optional<Rect> itemRect(const GameObject& child, const RectFrame& contentFrame);

}  // namespace habitaro
