/*
 * Holds the fixed table of warning codes with a one-line meaning for each. CheckCodes hands out
 * the whole table as a span over static storage, valid for the program's whole run. IsCheckCode
 * tells whether a given text is one of the codes.
 */
#include "project/CheckCodes.h"

namespace ambrelet {

namespace {

// In the order docs/cli-check.md lists them; add rows at the end of a group.
constexpr CheckCode kCodes[] = {
    // The file's layout.
    {"missing-header", "the first two lines are not read: the header is missing and a block's opening line is lost"},
    {"unknown-kind", "an \"Object=\" line of no kind: its block is not read"},
    {"unknown-key", "a key the kind (or the action, or the scan) does not read"},
    {"ignored-line", "a line that is read by nothing (no \"=\", or between blocks)"},
    {"stray-end", "an \"end\" that closes no block"},
    {"nested-object", "an \"Object=\" line inside a block that cannot hold it"},
    {"block-in-state", "a Bitmaps, GlobalVars or State block inside a state"},
    {"unclosed-state-block", "a block in a state that \"endState\" cuts short"},
    {"utf8-text", "a line saved as UTF-8 in a file read as Windows-1252"},
    {"utf8-mark", "a file that starts with a UTF-8 byte-order mark: it is read as UTF-8, not as Windows-1252"},
    // Names.
    {"duplicate-name", "an object or state name used twice: lookups find the first"},
    {"unknown-state", "a state name (NormalState, PoppedState, Set State, Change State) that names no state"},
    {"unknown-object", "a state block for an object that no block defines"},
    {"unknown-target", "an action's Target that names no object"},
    {"unknown-command", "a command that the target's kind does not have and that names none of its action lists"},
    {"undefined-variable", "a <_name_> that no global variable, built-in variable or object gives a value"},
    {"recursive-list", "an action list that can run itself again, directly or through other lists"},
    // Values.
    {"flag-value", "a flag that is neither 0 nor 1: only exactly 1 turns it on"},
    {"size-out-of-range", "a width or height below 0 or larger than any screen"},
    {"scan-source", "a scan whose Source matches no event, so it never fires"},
    {"state-value", "a value that fails when its state is applied"},
    {"missing-picture", "a picture that is not found below the project folder"},
    {"missing-page", "a local start page or Navigate Local file that does not exist"},
    {"trusted-origin", "a TrustedOrigins entry that is ignored or unsafe"},
    {"start-origin", "a start page whose origin is taken from an object's property, which the project cannot know"},
    {"security-key", "a Permissions or Sandbox value that is not known, or the key in a state"},
    {"unplaced-control", "a button, panel or web view that no state places"},
};

}  // namespace

// The span points at the constexpr array itself; nothing is copied and nothing needs freeing.
std::span<const CheckCode> CheckCodes() { return kCodes; }

// A linear search with exact, case-sensitive comparison: "Duplicate-Name" is not a code. An empty
// text matches nothing, because no row has an empty code.
bool IsCheckCode(std::string_view code) {
  // The table has a few dozen rows, so a scan on each call costs little.
  for (const CheckCode& c : kCodes) {
    if (c.code == code) return true;
  }
  return false;
}

}  // namespace ambrelet
