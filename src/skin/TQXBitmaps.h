#pragma once
// The pictures listed in the project's Bitmaps block.

#include <string>

namespace ambrelet {

class TQXBitmaps {
 public:
  void AddPicture(const std::string& /*name*/) {}
};

}  // namespace ambrelet
