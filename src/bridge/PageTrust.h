#pragma once
// Which pages are the application's own, and so may use the script bridge:
// files inside the project folder, and pages of an origin (scheme, host,
// port) that a start page has or that the author lists as trusted.

#include <string>
#include <vector>

namespace ambrelet {

struct PageTrust {
  // The project folder (the unpacked folder for a bundled project), ending
  // with "/".
  std::string base_folder;
  // Trusted origins as OriginOf gives them.
  std::vector<std::string> origins;

  // Adds the origin of an address, when it has one. A text without a scheme
  // is a host name, as the browser opens it: "http://" goes in front.
  void AddAddress(const std::string& address);

  bool IsOwnPage(const std::string& url) const;
};

}  // namespace ambrelet
