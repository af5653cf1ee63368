/*
 * Builds a control from its block. The constructor looks up the kind by block name and has the
 * host create the behaviour, and LoadBlock walks the block with a ControlReader that routes each
 * reported line. Keys go to the control, action-list lines open a new list, action lines pick a
 * new list element or the kind's press action, and scan lines pick a scan. Action keys then go to
 * the action picked last.
 */
#include "behaviour/TBControl.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "behaviour/TBActionList.h"
#include "behaviour/TBBehaviour.h"
#include "behaviour/TBHookAction.h"
#include "behaviour/TBHooks.h"
#include "behaviour/TBListAction.h"
#include "project/ObjectKinds.h"
#include "project/ProjectWalk.h"
#include "project/TObjectHost.h"

namespace ambrelet {

TBControl::TBControl(TObjectHost& owner, std::string_view block)
    : TBWex(owner, *FindKind(block)), Behaviour_(&owner.CreateObject<TBBehaviour>(*this)) {}

// The base kind knows no commands.
bool TBControl::RunCommand(TBAction& /*action*/) { return false; }

namespace {

// Builds what a control's block describes, as the project walk reports it.
class ControlReader : public IBlockVisitor {
 public:
  ControlReader(TBControl& control, const Lines& lines, int mode)
      : control_(control), lines_(lines), mode_(mode) {}

  void Key(std::size_t line) override { control_.ReadKey(lines_[line], mode_); }
  void ActionList(std::size_t line) override { list_ = &control_.Behaviour().AddList(ValueOf(lines_[line])); }
  void Action(std::size_t /*line*/, bool in_list) override {
    // Stays null for kinds without a press action, and ActionKey then drops the keys.
    action_ = in_list ? &list_->AddAction() : control_.PressActionToRead();
  }
  void Scan(std::size_t line) override {
    TBHooks* scans = control_.ScansToRead();
    // Kinds without a scan list also leave the keys to be dropped.
    action_ = scans != nullptr ? &scans->ScanAt(lines_, line, mode_) : nullptr;
  }
  void ActionKey(std::size_t line) override {
    if (action_ != nullptr) action_->ReadKey(lines_[line], mode_);
  }

 private:
  TBControl& control_;
  const Lines& lines_;
  int mode_;
  TBActionList* list_ = nullptr;
  TBAction* action_ = nullptr;
};

}  // namespace

void TBControl::LoadBlock(const Lines& lines, std::size_t& index, int mode) {
  ControlReader reader(*this, lines, mode);
  // The walk returns false when the lines end before "end".
  if (!WalkObjectBlock(lines, index, lines.size(), *Kind(), reader)) throw UnclosedBlockError("end");
}

}  // namespace ambrelet
