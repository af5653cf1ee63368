#pragma once
// The named action lists of a visual object.

#include <string>
#include <utility>
#include <vector>

#include "project/TBWex.h"

namespace ambrelet {

class TBControl;
class TBActionList;

class TBBehaviour : public TBWex {
 public:
  TBBehaviour(TObjectHost& owner, TBControl& control) : TBWex(owner), Control_(control) {}

  // A new, empty list under name, after the others.
  TBActionList& AddList(const std::string& name);

  // The first list whose name equals name, ignoring case; nullptr if none.
  TBActionList* FindList(const std::string& name) const;

  TBControl& Control() const { return Control_; }
  const std::vector<std::pair<std::string, TBActionList*>>& Lists() const { return Lists_; }

 private:
  TBControl& Control_;
  std::vector<std::pair<std::string, TBActionList*>> Lists_;  // owned by the host window
};

}  // namespace ambrelet
