/*
 * Gives each permission state its fixed name; a value outside the enum reads as "Denied".
 */
#include "platform/device/gallery_picker.h"

namespace habitaro {

std::string_view pickerPermissionName(PickerPermission permission) {
  switch (permission) {
    case PickerPermission::Denied:
      return "Denied";
    case PickerPermission::Granted:
      return "Granted";
    case PickerPermission::ShouldAsk:
      return "ShouldAsk";
  }
  return "Denied";
}

}  // namespace habitaro
