#pragma once
// The one walk over the grammar of project files. The loader builds the
// objects from it, a state re-reads objects with it and the check pass
// lints from it, so they cannot disagree about where a block starts and
// ends, which nested blocks a kind opens or which lines are passed over.
//
// After the header and the reserved line the file holds:
//   Object=Bitmaps      one picture a line, up to "end"
//   Object=GlobalVars   one name=value line a line, up to "end"
//   Object=State        its name on the next line, then its body up to
//                       the line "endState"
//   Object=<kind>       a block of a kind of project/ObjectKinds with the
//                       role Fixed or Created, up to "end"
// Every other line is passed over, an "Object=" line of no such block too
// (and then the lines of its block, as top-level lines).
//
// Inside a kind's block, and only for the nested blocks its description
// names, a line that is exactly
//   Object=Behaviour  opens its action lists: "ActionList=<name>", then the
//                     list's own opening line (not read), then its
//                     "Object=Action" blocks up to "end"; then "end"
//   Object=Hooks      opens its scans: "Hook=<text>", then the scan's own
//                     opening line (not read), its keys up to "end"; then
//                     "end"
//   Object=Action     opens the button's press action: keys up to "end"
// every other line is a key of the kind.
//
// A state's body holds blocks of the kinds (a created kind names its object
// on the line after the opening line); its other lines are passed over.
//
// Positions are indexes into the walked lines. A walk that runs past its
// last line reports the block as not closed; what was read stays read.

#include <cstddef>
#include <string_view>

#include "project/ObjectKinds.h"
#include "project/TBWex.h"

namespace ambrelet {

// The parts of an object block that hold lines of their own.
enum class BlockPart {
  Behaviour,   // between the action lists
  ActionList,  // between the actions of a list
  Scans,       // between the scans
};

// What one object block holds, in file order.
class IBlockVisitor {
 public:
  virtual ~IBlockVisitor() = default;
  // A key line of the object itself (any line that opens nothing).
  virtual void Key(std::size_t line) = 0;
  // "ActionList=<name>": the actions after it belong to this list.
  virtual void ActionList(std::size_t /*line*/) {}
  // "Object=Action": in_list for an action of the latest list, else the
  // button's press action. Its keys follow as ActionKey.
  virtual void Action(std::size_t /*line*/, bool /*in_list*/) {}
  // "Hook=<text>": a scan; its keys follow as ActionKey.
  virtual void Scan(std::size_t /*line*/) {}
  // A key line of the latest action or scan.
  virtual void ActionKey(std::size_t /*line*/) {}
  // A line between the parts named by part that opens nothing: passed over.
  virtual void PassedOver(std::size_t /*line*/, BlockPart /*part*/) {}
};

// Walks the object block of kind whose opening line is at index, up to the
// line before limit. Answers true with index on its closing "end"; false
// with index at limit when limit comes first. While a visitor call runs,
// index is the line it was called for.
bool WalkObjectBlock(const Lines& lines, std::size_t& index, std::size_t limit, const KindSpec& kind,
                     IBlockVisitor& visitor);

// What a project file holds at the top level, in file order.
class IProjectVisitor {
 public:
  virtual ~IProjectVisitor() = default;
  // A line of the Bitmaps block.
  virtual void Picture(std::size_t /*line*/) {}
  // A line of the GlobalVars block.
  virtual void GlobalVariable(std::size_t /*line*/) {}
  // The block of a kind with the role Fixed or Created opens at index. The
  // visitor reads it with WalkObjectBlock (itself or through the object it
  // reads the block into) and leaves index on its last line.
  virtual void ObjectBlock(const KindSpec& kind, std::size_t& index) = 0;
  // A state opens at opening; its name is on the next line and its body
  // ends before end (its "endState" line, or the end of the lines).
  virtual void State(std::size_t /*opening*/, std::size_t /*end*/) {}
  // An "Object=" line of no top-level block: passed over.
  virtual void UnknownBlock(std::size_t /*line*/) {}
  // Any other line outside the blocks: passed over.
  virtual void OutsideBlock(std::size_t /*line*/) {}
  // The Bitmaps, GlobalVars or State block opened at opening has no
  // closing line (closing: "end" or "endState").
  virtual void Unclosed(std::size_t /*opening*/, std::string_view /*closing*/) {}
};

// Walks lines from the third line on; index is where the walk is (while a
// visitor call runs, the line it was called for).
void WalkProject(const Lines& lines, IProjectVisitor& visitor, std::size_t& index);

// What a state's body holds.
class IStateVisitor {
 public:
  virtual ~IStateVisitor() = default;
  // The block of a kind with the role Fixed or Created opens at index. The
  // visitor reads it with WalkObjectBlock (itself or through the object it
  // re-reads) and leaves index on its last line, or leaves index as it is
  // to pass over the opening line only.
  virtual void StateBlock(const KindSpec& kind, std::size_t& index) = 0;
  // An "Object=" line of no kind (Bitmaps, GlobalVars, State or unknown):
  // passed over.
  virtual void OtherBlock(std::size_t /*line*/) {}
  // Any other line between the blocks: passed over.
  virtual void OutsideBlock(std::size_t /*line*/) {}
};

// Walks the body of a state from first up to the line before end.
void WalkStateBody(const Lines& lines, std::size_t first, std::size_t end, IStateVisitor& visitor);

}  // namespace ambrelet
