#pragma once

namespace habitaro {

// What the backend client asks of the profile page each time it loads the saved profile; the
// page implements it, so the client reaches the page through getComponent<ProfileDataView>()
// without knowing the pages.
class ProfileDataView {
 public:
  virtual void renderProfileData() = 0;

 protected:
  ~ProfileDataView() = default;
};

}  // namespace habitaro
