#pragma once
// The command executor: carries out an action (a button's press action, a
// list element, a scan, a page script's command). It never fails towards
// its caller: whatever goes wrong ends the current command, and the trace
// ("failed:") says why, an unknown command or target included.

namespace ambrelet {

class TBAction;

// 1. empty target: nothing; 2. a named action list of the target object;
// 3. the built-in commands of the target's kind (TBControl::RunCommand:
// "Main Dialog" and "Main Web" by their exact text, additional web view,
// panel, edit field). The parameter is expanded
// through the action's own ExpandVariables once, right before a command
// that uses it.
void Execute(TBAction& action) noexcept;

}  // namespace ambrelet
