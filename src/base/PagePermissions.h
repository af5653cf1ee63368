#pragma once
// What a page may ask of the user's machine beyond showing itself. Every
// request is refused unless the project lists it (the Web block's
// Permissions key); the names are the ones authors write there.

#include <string>
#include <vector>

namespace ambrelet {

enum PagePermission : unsigned {
  kPermitGeolocation = 1u << 0,
  kPermitCamera = 1u << 1,
  kPermitMicrophone = 1u << 2,
  kPermitNotifications = 1u << 3,
  kPermitClipboardRead = 1u << 4,
  kPermitPointerLock = 1u << 5,
  kPermitFullScreen = 1u << 6,
  kPermitPersistentStorage = 1u << 7,
};

// The author's name of one permission ("geolocation", "camera", ...).
const char* PermissionName(PagePermission permission);
// Every permission with its name, in the order the documentation lists them.
const std::vector<PagePermission>& AllPermissions();

struct ParsedPermissions {
  unsigned allowed = 0;
  std::vector<std::string> unknown;  // names that are no permission
};
// A list separated by blanks or commas; names are compared ignoring case.
ParsedPermissions ParsePermissions(const std::string& list);

}  // namespace ambrelet
