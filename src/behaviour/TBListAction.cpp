/*
 * Expands an action-list element's text with list parameter pieces from its owning list as
 * variables, throwing Error for a negative parameter number.
 */
#include "behaviour/TBListAction.h"

#include "behaviour/TBActionList.h"
#include "base/Errors.h"
#include "project/TextVariables.h"

namespace ambrelet {

std::string TBListAction::ExpandVariables(const std::string& text) {
  VariableExtras extras;
  extras.param_piece = [this](int index) -> std::string {
    if (index < 0) throw Error("list parameter number " + std::to_string(index) + " is negative");
    return OwnerList_.ParamPiece(index);
  };
  return ExpandTextVariables(*this, text, extras);
}

}  // namespace ambrelet
