#include "behaviour/CommandExecutor.h"

#include "behaviour/TBAction.h"
#include "behaviour/TBActionList.h"
#include "behaviour/TBBehaviour.h"
#include "behaviour/TBControl.h"
#include "project/TObjectHost.h"

namespace ambrelet {

namespace {

void Dispatch(TBAction& action) {
  if (action.Target.empty()) return;
  auto* control = dynamic_cast<TBControl*>(action.Owner().FindObject(action.Target));
  if (control == nullptr) return;
  if (TBActionList* list = control->Behaviour().FindList(action.Command)) {
    list->Run(action.ExpandVariables(action.Parameter));
    return;
  }
  control->RunCommand(action);
}

}  // namespace

void Execute(TBAction& action) noexcept {
  // The one guard: whatever an action does wrong (no such object, a bad
  // number, a failing expansion or platform call) ends this command only.
  try {
    Dispatch(action);
  } catch (...) {
  }
}

}  // namespace ambrelet
