#include "behaviour/TBControl.h"

#include "behaviour/TBBehaviour.h"
#include "project/TObjectHost.h"

namespace ambrelet {

TBControl::TBControl(TObjectHost& owner)
    : TBWex(owner), Behaviour_(&owner.CreateObject<TBBehaviour>(*this)) {}

bool TBControl::RunCommand(TBAction& /*action*/) { return false; }

bool TBControl::ReadNestedBlock(const Lines& lines, std::size_t& index, int mode) {
  if (lines[index] == "Object=Behaviour") {
    Behaviour_->LoadBlock(lines, index, mode);
    return true;
  }
  return false;
}

void TBControl::LoadBlock(const Lines& lines, std::size_t& index, int mode) {
  NextLine(lines, index);
  while (lines[index] != "end") {
    if (!ReadNestedBlock(lines, index, mode)) ReadKey(lines[index], mode);
    NextLine(lines, index);
  }
}

}  // namespace ambrelet
