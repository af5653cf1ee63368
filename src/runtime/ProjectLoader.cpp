// The loader: walks the project file and lets each top-level kind read its
// block into the host.

#include <algorithm>
#include <string_view>

#include "behaviour/TBGlobalVars.h"
#include "behaviour/TBState.h"
#include "base/Errors.h"
#include "project/ProjectFile.h"
#include "base/Text.h"
#include "runtime/TBVisual.h"
#include "runtime/TQXBuilder.h"
#include "runtime/VisibleKinds.h"
#include "skin/TQXBitmaps.h"

namespace ambrelet {

namespace {

// KeyOf(line) == "Object" without building a string.
bool IsObjectLine(std::string_view line) {
  return line.size() >= 7 && line.substr(0, 6) == "Object" && line[6] == '=';
}

// ValueOf(line) == kind without building a string.
bool ValueIs(std::string_view line, std::string_view kind) {
  const auto pos = line.find('=');
  const std::string_view value = pos == std::string_view::npos ? line : line.substr(pos + 1);
  return value == kind;
}

}  // namespace

void TQXBuilder::LoadProject(const std::string& path) {
  const Lines lines = ReadProjectLines(path);
  if (lines.size() < 2) {
    throw ProjectError(path, static_cast<int>(lines.size()) + 1,
                       "the project file has fewer than two lines (a header and a reserved line)");
  }

  std::size_t i = 2;
  std::size_t opened = i;  // the opening line of the top-level block being read
  try {
    while (i < lines.size()) {
      if (IsObjectLine(lines[i])) {
        opened = i;
        // Each test looks at the line at the current index: a matched block
        // leaves i on its closing line, which matches none of the later
        // kinds.
        const auto is = [&](std::string_view kind) { return ValueIs(lines[i], kind); };
        if (is("Bitmaps")) {
          ++i;
          while (i < lines.size() && lines[i] != "end") {
            Bitmaps().AddPicture(ValueOf(lines[i]));
            ++i;
          }
          if (i >= lines.size()) throw UnclosedBlockError("end");
        }
        if (is("GlobalVars")) GlobalVars().LoadBlock(lines, i, kLoadMode);
        if (const TVisibleKind* kind = FindVisibleKind(ValueOf(lines[i]))) {
          TBVisual& object = kind->object_for_block(*this);
          object.LoadBlock(lines, i, kLoadMode);
          object.LoadFollowUp();
        }
        if (is("State")) {
          auto& state = CreateObject<TBState>();
          ++i;
          if (i >= lines.size()) throw UnclosedBlockError("endState");
          state.SetName(ValueOf(lines[i]));
          States().Add(state.Name(), &state);
          state.LoadBlock(lines, i, kLoadMode);
        }
      }
      ++i;
    }
  } catch (const ProjectError&) {
    throw;
  } catch (const UnclosedBlockError& e) {
    throw ProjectError(path, static_cast<int>(opened) + 1,
                       "the block \"" + lines[opened] + "\" is not closed: the file ends at line " +
                           std::to_string(lines.size()) + " before its \"" + e.Closing() +
                           "\" line");
  } catch (const Error& e) {
    // i is shared by every nested reader, so it points at the failing line.
    throw ProjectError(path, static_cast<int>(std::min(i, lines.size() - 1)) + 1, e.what());
  }
}

}  // namespace ambrelet
