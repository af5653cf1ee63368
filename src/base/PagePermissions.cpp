/*
 * Maps each page permission bit to the name authors write, and back. kNames is the one table
 * behind all three functions. PermissionName looks a bit up, and AllPermissions lists the bits
 * once, in table order. ParsePermissions splits a list on blanks, tabs and commas and ORs in the
 * bit of each known name.
 */
#include "base/PagePermissions.h"

#include "base/Text.h"

namespace ambrelet {
namespace {

struct Named {
  PagePermission permission;
  const char* name;
};

constexpr Named kNames[] = {
    {kPermitGeolocation, "geolocation"},        {kPermitCamera, "camera"},
    {kPermitMicrophone, "microphone"},          {kPermitNotifications, "notifications"},
    {kPermitClipboardRead, "clipboard-read"},   {kPermitPointerLock, "pointer-lock"},
    {kPermitFullScreen, "fullscreen"},          {kPermitPersistentStorage, "persistent-storage"},
};

}  // namespace

const char* PermissionName(PagePermission permission) {
  for (const Named& n : kNames)
    if (n.permission == permission) return n.name;
  // A value not in the table, such as two bits ORed together, answers an empty text.
  return "";
}

const std::vector<PagePermission>& AllPermissions() {
  static const std::vector<PagePermission> all = [] {
    std::vector<PagePermission> list;
    for (const Named& n : kNames) list.push_back(n.permission);
    return list;
  }();
  return all;
}

ParsedPermissions ParsePermissions(const std::string& list) {
  ParsedPermissions parsed;
  std::string word;
  auto take = [&] {
    // Doubled separators such as ", " make empty words, which are skipped here.
    if (word.empty()) return;
    bool known = false;
    for (const Named& n : kNames) {
      if (LowerName(word) == n.name) {
        parsed.allowed |= n.permission;
        known = true;
      }
    }
    // Unknown words are kept as written, case included, for the caller to report.
    if (!known) parsed.unknown.push_back(word);
    word.clear();
  };
  for (char c : list) {
    if (c == ' ' || c == ',' || c == '\t') {
      take();
    } else {
      word += c;
    }
  }
  take();
  return parsed;
}

}  // namespace ambrelet
