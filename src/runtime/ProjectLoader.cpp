// The loader: builds the host's objects from the project walk
// (project/ProjectWalk).

#include <algorithm>
#include <string_view>

#include "base/Errors.h"
#include "base/Text.h"
#include "behaviour/TBGlobalVars.h"
#include "behaviour/TBState.h"
#include "project/ProjectFile.h"
#include "project/ProjectWalk.h"
#include "runtime/TBVisual.h"
#include "runtime/TQXBuilder.h"
#include "runtime/VisibleKinds.h"
#include "skin/TQXBitmaps.h"

namespace ambrelet {

// The walk starts at index 2, after the header and the reserved line. Its callbacks build the
// objects in file order and use 0-based line indexes.
void TQXBuilder::LoadProject(const std::string& path) {
  const Lines lines = ReadProjectLines(path);
  if (lines.size() < 2) {
    throw ProjectError(path, static_cast<int>(lines.size()) + 1,
                       "the project file has fewer than two lines (a header and a reserved line)");
  }

  class Loader : public IProjectVisitor {
   public:
    Loader(TQXBuilder& host, const Lines& lines) : host_(host), lines_(lines) {}

    void Picture(std::size_t line) override { host_.Bitmaps().AddPicture(ValueOf(lines_[line])); }
    void GlobalVariable(std::size_t line) override { host_.GlobalVars().ReadKey(lines_[line], kLoadMode); }
    // LoadBlock moves index past the block. opened keeps the block's first line so that a missing
    // closing line can be reported there.
    void ObjectBlock(const KindSpec& kind, std::size_t& index) override {
      opened = index;
      TBVisual& object = FindVisibleKind(kind.block)->object_for_block(host_);
      object.LoadBlock(lines_, index, kLoadMode);
      // The follow-up runs right after the block's keys, before the walk reads the next block.
      object.LoadFollowUp();
    }
    void State(std::size_t opening, std::size_t end) override {
      opened = opening;
      auto& state = host_.CreateObject<TBState>();
      // The state's name is on the line after its opening line. The lines from two after the
      // opening up to end, exclusive, are stored for later application, or none if that range is
      // empty.
      state.SetName(ValueOf(lines_[opening + 1]));
      host_.States().Add(state.Name(), &state);
      const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(opening + 2);
      const auto last = lines_.begin() + static_cast<std::ptrdiff_t>(end);
      state.SetLines(first < last ? Lines(first, last) : Lines());
    }
    void Unclosed(std::size_t opening, std::string_view closing) override {
      opened = opening;
      // This error carries no position. It is caught below and turned into a ProjectError at the
      // block's opening line.
      throw UnclosedBlockError(std::string(closing));
    }

    std::size_t opened = 0;  // the opening line of the top-level block being read

   private:
    TQXBuilder& host_;
    const Lines& lines_;
  } loader(*this, lines);

  // The walk's position: at the failing line when a reader throws.
  std::size_t i = 2;
  try {
    WalkProject(lines, loader, i);
  } catch (const ProjectError&) {
    throw;
  } catch (const UnclosedBlockError& e) {
    throw ProjectError(path, static_cast<int>(loader.opened) + 1,
                       "the block \"" + lines[loader.opened] + "\" is not closed: the file ends at line " +
                           std::to_string(lines.size()) + " before its \"" + e.Closing() + "\" line");
  } catch (const Error& e) {
    throw ProjectError(path, static_cast<int>(std::min(i, lines.size() - 1)) + 1, e.what());
  }
}

}  // namespace ambrelet
