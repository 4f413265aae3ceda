#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace habitaro {

enum class PermissionAnswer { Granted, Denied, DeniedAndDontAskAgain };

// Runtime permissions. A request is answered later, on the main thread, during a frame.
class PermissionService {
 public:
  virtual ~PermissionService() = default;
  virtual bool hasPermission(std::string_view permission) const = 0;
  virtual void requestPermission(std::string_view permission,
                                 std::function<void(PermissionAnswer)> answer) = 0;
  // Delivers the answers that are due; called once a frame.
  virtual void poll() = 0;
};

}  // namespace habitaro
