#include "project/TextVariables.h"

#include "project/TBWex.h"

namespace ambrelet {

// Interim: returns the text unchanged until the expansion lands.
std::string ExpandTextVariables(const TBWex& /*object*/, const std::string& text,
                                const VariableExtras& /*extras*/) {
  return text;
}

}  // namespace ambrelet
