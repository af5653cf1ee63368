#pragma once
// The lines of a project or setup description file, as the readers keep them.

#include <string>
#include <vector>

namespace ambrelet {

using Lines = std::vector<std::string>;

}  // namespace ambrelet
