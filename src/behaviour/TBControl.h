#pragma once
// The base of every project object that has something visible; it carries
// a behaviour (a set of named action lists).

#include <string_view>

#include "project/TBWex.h"

namespace ambrelet {

class TBAction;
class TBBehaviour;
class TBHooks;

class TBControl : public TBWex {
 public:
  // block: the kind's block name in ObjectKinds.
  TBControl(TObjectHost& owner, std::string_view block);

  // Reads the block whose opening line is at index with the project walk
  // (project/ProjectWalk): keys go to ReadKey, action lists to the
  // behaviour, and the nested blocks the kind's description names to the
  // objects below. Leaves index on the closing "end"; throws
  // UnclosedBlockError when the lines end first.
  virtual void LoadBlock(const Lines& lines, std::size_t& index, int mode);

  TBBehaviour& Behaviour() const { return *Behaviour_; }

  // Carries out one of the kind's built-in commands for an action whose
  // target names this object; false when the kind knows no such command.
  virtual bool RunCommand(TBAction& action);

  // What the nested blocks of kinds that have them are read into: the
  // button's press action ("Object=Action") and a web view's scan list
  // ("Object=Hooks"); nullptr for kinds without.
  virtual TBAction* PressActionToRead() { return nullptr; }
  virtual TBHooks* ScansToRead() { return nullptr; }

 private:
  TBBehaviour* Behaviour_;  // owned by the host window
};

}  // namespace ambrelet
