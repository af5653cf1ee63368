#include "bridge/PageTrust.h"

#include <algorithm>

#include "base/Text.h"
#include "base/WebAddress.h"

namespace ambrelet {

void PageTrust::AddAddress(const std::string& address) {
  const std::string text = Trim(address);
  if (text.empty()) return;
  const bool has_scheme = !SchemeOf(text).empty();
  // A path or a drive letter opens a file; files count by their folder.
  if (!has_scheme && (text[0] == '/' || text[0] == '\\' || (text.size() > 1 && text[1] == ':'))) return;
  if (auto origin = OriginOf(has_scheme ? text : "http://" + text)) origins.push_back(*origin);
}

bool PageTrust::IsOwnPage(const std::string& url) const {
  // A file counts by where it really lies: a link inside the folder that
  // leads out of it does not make its target the application's own.
  if (SchemeOf(url) == "file") return IsFileInFolder(url, base_folder);
  const auto origin = OriginOf(url);
  return origin && std::find(origins.begin(), origins.end(), *origin) != origins.end();
}

}  // namespace ambrelet
