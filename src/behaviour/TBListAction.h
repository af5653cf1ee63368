#pragma once
// An element of an action list. Its parameter may use the list-parameter
// variables <_param0_>, <_param1_>, ... of the innermost run of its list.

#include "behaviour/TBAction.h"

namespace ambrelet {

class TBActionList;

class TBListAction : public TBAction {
 public:
  TBListAction(TObjectHost& owner, TBActionList& owner_list)
      : TBAction(owner), OwnerList_(owner_list) {}

  // The list variant: a "param" number that is no number or negative
  // throws, and the element is abandoned by the executor.
  std::string ExpandVariables(const std::string& text) override;

  TBActionList& OwnerList() const { return OwnerList_; }

 private:
  TBActionList& OwnerList_;
};

}  // namespace ambrelet
