#pragma once
// The pictures listed in the project's Bitmaps block. Registering a
// picture loads it into the picture cache ahead of use.

#include <string>
#include <vector>

namespace ambrelet {

class KMediaList;

class TQXBitmaps {
 public:
  // Pictures go to media, or to the process-wide cache when null.
  explicit TQXBitmaps(KMediaList* media = nullptr) : media_(media) {}

  // Registers name once (letter case ignored), then looks it up.
  void AddPicture(const std::string& name);
  const std::vector<std::string>& Names() const { return names_; }

 private:
  KMediaList* media_;
  std::vector<std::string> names_;
};

}  // namespace ambrelet
