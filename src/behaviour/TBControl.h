#pragma once
// The base of every project object that has something visible; it carries
// a behaviour (a set of named action lists).

#include "project/TBWex.h"

namespace ambrelet {

class TBAction;
class TBBehaviour;

class TBControl : public TBWex {
 public:
  explicit TBControl(TObjectHost& owner);

  // Control rule: a line that is exactly "Object=Behaviour" makes the
  // behaviour read its nested block; every other line goes to ReadKey.
  void LoadBlock(const Lines& lines, std::size_t& index, int mode) override;

  TBBehaviour& Behaviour() const { return *Behaviour_; }

  // Carries out one of the kind's built-in commands for an action whose
  // target names this object; false when the kind knows no such command.
  virtual bool RunCommand(TBAction& action);

 protected:
  // For subclasses whose block rule knows more nested blocks: returns true
  // when the line opened a nested block that has now been read.
  virtual bool ReadNestedBlock(const Lines& lines, std::size_t& index, int mode);

 private:
  TBBehaviour* Behaviour_;  // owned by the host window
};

}  // namespace ambrelet
