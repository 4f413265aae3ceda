#pragma once

#include "platform/ar/ar_types.h"
#include "platform/component.h"

namespace habitaro {

// What a plane visual does when its plane is found or its outline grows: ArPlaneManager places
// the visual's object at the plane's centre pose and hands it the plane; the visual shapes its
// mesh to the outline (in the plane's own space).
class ArPlaneShape : public Component {
 public:
  virtual void setPlane(const ArPlane& plane) = 0;
};

}  // namespace habitaro
