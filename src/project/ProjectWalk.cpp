#include "project/ProjectWalk.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/Text.h"

namespace ambrelet {

namespace {

constexpr std::string_view kObjectPrefix = "Object=";

// The block an "Object=" line opens; nullopt for any other line.
std::optional<std::string_view> BlockOf(const std::string& line) {
  if (line.compare(0, kObjectPrefix.size(), kObjectPrefix) != 0) return std::nullopt;
  return std::string_view(line).substr(kObjectPrefix.size());
}

// The kind of a block name when a top-level block (or a state's block) can
// be of it.
const KindSpec* BlockKind(std::string_view block) {
  const KindSpec* kind = FindKind(block);
  return kind != nullptr && kind->role != KindRole::Nested ? kind : nullptr;
}

// The line opens the nested block, and the kind reads that block.
bool Opens(const KindSpec& kind, std::string_view nested, const std::string& line) {
  return BlockOf(line) == nested &&
         std::find(kind.nested.begin(), kind.nested.end(), nested) != kind.nested.end();
}

// The keys of an action or a scan from the line before the first one.
bool WalkActionKeys(const Lines& lines, std::size_t& index, std::size_t limit, IBlockVisitor& visitor) {
  for (++index; index < limit; ++index) {
    if (lines[index] == "end") return true;
    visitor.ActionKey(index);
  }
  return false;
}

// A nested block of items ("ActionList=<name>", "Hook=<text>"): each item
// line is followed by the item's own opening line, never read, and then by
// the item's body; other lines are passed over.
template <class Visit, class Body>
bool WalkItems(const Lines& lines, std::size_t& index, std::size_t limit, std::string_view key,
               BlockPart part, IBlockVisitor& visitor, Visit&& visit, Body&& body) {
  for (++index; index < limit; ++index) {
    if (lines[index] == "end") return true;
    if (KeyOf(lines[index]) != key) {
      visitor.PassedOver(index, part);
      continue;
    }
    visit(index);
    ++index;  // the item's own opening line
    if (index >= limit || !body()) return false;
  }
  return false;
}

bool WalkBehaviour(const Lines& lines, std::size_t& index, std::size_t limit, IBlockVisitor& visitor) {
  const auto actions = [&] {
    for (++index; index < limit; ++index) {
      if (lines[index] == "end") return true;
      if (lines[index] == "Object=Action") {
        visitor.Action(index, true);
        if (!WalkActionKeys(lines, index, limit, visitor)) return false;
      } else {
        visitor.PassedOver(index, BlockPart::ActionList);
      }
    }
    return false;
  };
  return WalkItems(lines, index, limit, "ActionList", BlockPart::Behaviour, visitor,
                   [&](std::size_t line) { visitor.ActionList(line); }, actions);
}

bool WalkScans(const Lines& lines, std::size_t& index, std::size_t limit, IBlockVisitor& visitor) {
  return WalkItems(lines, index, limit, "Hook", BlockPart::Scans, visitor,
                   [&](std::size_t line) { visitor.Scan(line); },
                   [&] { return WalkActionKeys(lines, index, limit, visitor); });
}

}  // namespace

bool WalkObjectBlock(const Lines& lines, std::size_t& index, std::size_t limit, const KindSpec& kind,
                     IBlockVisitor& visitor) {
  for (++index; index < limit; ++index) {
    const std::string& line = lines[index];
    if (line == "end") return true;
    bool closed = true;
    if (Opens(kind, "Behaviour", line)) {
      closed = WalkBehaviour(lines, index, limit, visitor);
    } else if (Opens(kind, "Hooks", line)) {
      closed = WalkScans(lines, index, limit, visitor);
    } else if (Opens(kind, "Action", line)) {
      visitor.Action(index, false);
      closed = WalkActionKeys(lines, index, limit, visitor);
    } else {
      visitor.Key(index);
    }
    if (!closed) {
      index = limit;
      return false;
    }
  }
  index = limit;
  return false;
}

void WalkProject(const Lines& lines, IProjectVisitor& visitor, std::size_t& index) {
  for (index = 2; index < lines.size(); ++index) {
    const auto block = BlockOf(lines[index]);
    if (!block) {
      visitor.OutsideBlock(index);
      continue;
    }
    const std::size_t opening = index;
    if (*block == kBitmapsBlock || *block == kGlobalVarsBlock) {
      const bool pictures = *block == kBitmapsBlock;
      for (++index; index < lines.size() && lines[index] != "end"; ++index) {
        if (pictures) {
          visitor.Picture(index);
        } else {
          visitor.GlobalVariable(index);
        }
      }
      if (index >= lines.size()) visitor.Unclosed(opening, "end");
    } else if (*block == kStateBlock) {
      std::size_t end = opening + 2;
      while (end < lines.size() && lines[end] != "endState") ++end;
      index = std::min(end, lines.size());
      if (opening + 1 < lines.size()) visitor.State(opening, index);
      if (index >= lines.size()) visitor.Unclosed(opening, "endState");
    } else if (const KindSpec* kind = BlockKind(*block)) {
      visitor.ObjectBlock(*kind, index);
    } else {
      visitor.UnknownBlock(index);
    }
  }
}

void WalkStateBody(const Lines& lines, std::size_t first, std::size_t end, IStateVisitor& visitor) {
  for (std::size_t index = first; index < end; ++index) {
    const auto block = BlockOf(lines[index]);
    if (!block) {
      // The state's name line is the caller's, before first.
      visitor.OutsideBlock(index);
      continue;
    }
    if (const KindSpec* kind = BlockKind(*block)) {
      visitor.StateBlock(*kind, index);
    } else {
      visitor.OtherBlock(index);
    }
  }
}

}  // namespace ambrelet
