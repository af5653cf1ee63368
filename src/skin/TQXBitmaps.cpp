/*
 * Records each Bitmaps name once, comparing case-insensitively byte by byte, and loads it through
 * the picture cache.
 */
#include "skin/TQXBitmaps.h"

#include <algorithm>
#include <cctype>

#include "skin/KMediaList.h"

namespace ambrelet {

void TQXBitmaps::AddPicture(const std::string& name) {
  const bool known = std::any_of(names_.begin(), names_.end(), [&](const std::string& n) {
    return n.size() == name.size() &&
           std::equal(n.begin(), n.end(), name.begin(), [](unsigned char a, unsigned char b) {
             return std::tolower(a) == std::tolower(b);
           });
  });
  // A repeated name is still looked up below, which adds one more use to its cache count.
  if (!known) names_.push_back(name);
  (media_ ? *media_ : Media()).LookupPicture(name);
}

}  // namespace ambrelet
