#pragma once
// The named action lists of a visual object.

#include "project/TBWex.h"

namespace ambrelet {

class TBControl;

class TBBehaviour : public TBWex {
 public:
  TBBehaviour(TQXBuilder& owner, TBControl& control) : TBWex(owner), Control_(control) {}

  TBControl& Control() const { return Control_; }

 private:
  TBControl& Control_;
};

}  // namespace ambrelet
