// The loader: walks the project file and lets each top-level kind read its
// block into the host.

#include "behaviour/TBGlobalVars.h"
#include "behaviour/TBState.h"
#include "project/Errors.h"
#include "project/ProjectFile.h"
#include "project/Text.h"
#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBPanel.h"
#include "runtime/TBToolWeb.h"
#include "runtime/TQXBuilder.h"
#include "skin/TQXBitmaps.h"

namespace ambrelet {

void TQXBuilder::LoadProject(const std::string& path) {
  const Lines lines = ReadProjectLines(path);
  if (lines.size() < 2) throw ProjectError(path, 0, "the project file has fewer than two lines");

  std::size_t i = 2;
  try {
    while (i < lines.size()) {
      if (KeyOf(lines[i]) == "Object") {
        // value() rereads lines[i] on every call, so once a reader has moved i to its block's
        // closing line, the later comparisons test that line, not the opening one.
        const auto value = [&] { return ValueOf(lines[i]); };
        if (value() == "Bitmaps") {
          ++i;
          while (i < lines.size() && lines[i] != "end") {
            Bitmaps().AddPicture(ValueOf(lines[i]));
            ++i;
          }
          // Running out of lines before "end" becomes an Error, reported below at the file's last
          // line.
          if (i >= lines.size()) throw Error("the Bitmaps block is not closed");
        }
        if (value() == "GlobalVars") GlobalVars().LoadBlock(lines, i, kLoadMode);
        if (value() == "MainDialog") MainDialog().LoadBlock(lines, i, kLoadMode);
        if (value() == "Web") MainWeb().LoadBlock(lines, i, kLoadMode);
        if (value() == "Toolweb") CreateObject<TBToolWeb>().LoadBlock(lines, i, kLoadMode);
        if (value() == "Panel") CreateObject<TBPanel>().LoadBlock(lines, i, kLoadMode);
        if (value() == "Label") CreateObject<TBLabel>().LoadBlock(lines, i, kLoadMode);
        if (value() == "Button") {
          auto& button = CreateObject<TBButton>();
          button.LoadBlock(lines, i, kLoadMode);
        }
        if (value() == "Edit") CreateObject<TBEdit>().LoadBlock(lines, i, kLoadMode);
        if (value() == "State") {
          auto& state = CreateObject<TBState>();
          // The state is registered under the name on the line after the opening one before its
          // block is read, with i on that name line.
          ++i;
          if (i >= lines.size()) throw Error("the state has no name line");
          state.SetName(ValueOf(lines[i]));
          States().Add(state.Name(), &state);
          state.LoadBlock(lines, i, kLoadMode);
        }
      }
      ++i;
    }
  } catch (const ProjectError&) {
    // It already names the file and line, so it passes through unchanged.
    throw;
  } catch (const Error& e) {
    // i is shared by every nested reader, so it points at the failing line.
    throw ProjectError(path, static_cast<int>(std::min(i, lines.size() - 1)) + 1, e.what());
  }
}

}  // namespace ambrelet
