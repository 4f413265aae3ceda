#pragma once

#include "platform/component.h"

namespace habitaro {

// What the shell's display modes call on components that live in layers above it. The viewer and
// the selection tools implement these; the shell only knows them through these calls.

// The viewer root's controller: its camera goes on (the AR camera off) when viewer mode starts,
// and the reverse when it ends.
class ViewerCameraSwitch : public Component {
 public:
  virtual void ActivateVrScene() = 0;
  virtual void DeActivateVrScene() = 0;
};

// The selection tools page: every entry into AR mode restarts its plane-scanning hint.
class ScanningHint : public Component {
 public:
  virtual void resetScanningAnimation() = 0;
};

}  // namespace habitaro
