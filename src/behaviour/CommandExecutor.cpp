#include "behaviour/CommandExecutor.h"

#include <exception>
#include <string>

#include "base/Trace.h"
#include "behaviour/TBAction.h"
#include "behaviour/TBActionList.h"
#include "behaviour/TBBehaviour.h"
#include "behaviour/TBControl.h"
#include "project/ObjectKinds.h"
#include "project/TObjectHost.h"

namespace ambrelet {

namespace {

// Carries the action out; answers why nothing was done, "" when done.
std::string Dispatch(TBAction& action) {
  if (action.Target.empty()) return action.Command.empty() ? std::string() : "no target";
  // Only the objects a block makes take commands; they are the controls.
  TBWex* target = action.Owner().FindObject(action.Target);
  if (target == nullptr || target->Kind() == nullptr) return "no object is named \"" + action.Target + "\"";
  auto* control = static_cast<TBControl*>(target);
  if (TBActionList* list = control->Behaviour().FindList(action.Command)) {
    list->Run(action.ExpandVariables(action.Parameter));
    return {};
  }
  if (action.Command.empty() || control->RunCommand(action)) return {};
  return "no such command for the " + std::string(target->Kind()->block) + " \"" + action.Target +
         "\", and no action list of that name";
}

std::string Describe(const TBAction& action) {
  return (action.Target.empty() ? std::string("(no target)") : action.Target) + ": " +
         (action.Command.empty() ? std::string("(no command)") : action.Command);
}

void TraceAction(TBAction& action) {
  std::string line = Describe(action);
  if (!action.Parameter.empty()) line += " \"" + action.ExpandVariables(action.Parameter) + "\"";
  trace::Write("action", line);
}

}  // namespace

void Execute(TBAction& action) noexcept {
  // The one guard: whatever an action does wrong (no such object, a bad
  // number, a failing expansion or platform call) ends this command only.
  try {
    if (trace::Tracing()) TraceAction(action);
    const std::string failure = Dispatch(action);
    if (!failure.empty() && trace::Tracing()) trace::Write("failed", Describe(action) + ": " + failure);
  } catch (const std::exception& error) {
    if (trace::Tracing()) trace::Write("failed", Describe(action) + ": " + error.what());
  } catch (...) {
    if (trace::Tracing()) trace::Write("failed", Describe(action) + ": unknown error");
  }
}

}  // namespace ambrelet
