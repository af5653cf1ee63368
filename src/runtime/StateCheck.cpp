/*
 * Replays each block of each state in a check result onto the given host, one block at a time.
 * Each failure becomes a "state-value" diagnostic instead of stopping the run, so later blocks are
 * still tried.
 */
#include "runtime/StateCheck.h"

#include <string>
#include <utility>

#include "base/Errors.h"
#include "base/Text.h"
#include "behaviour/TBState.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet {

void ApplyStatesInCheckMode(TQXBuilder& host, const Lines& lines, const ProjectCheckResult& r,
                            std::vector<CheckDiagnostic>& out) {
  for (const auto& state : r.states) {
    for (const auto& [first, last] : state.block_lines) {
      Lines block;
      // Block lines are 1-based and inclusive. Copying stops at "endState" or at the end of the
      // file.
      for (int l = first; l <= last && l <= static_cast<int>(lines.size()); ++l) {
        if (lines[static_cast<std::size_t>(l - 1)] == "endState") break;
        block.push_back(lines[static_cast<std::size_t>(l - 1)]);
      }
      try {
        // A fresh state is made for each block, so a failure loses only that block.
        auto& applied = host.CreateObject<TBState>();
        applied.SetName(state.name);
        applied.SetLines(std::move(block));
        host.ApplyState(applied);
      } catch (const UnclosedBlockError&) {
        // Reported by the line pass with the block's opening line.
      } catch (const ConversionError& e) {
        // The diagnostic goes to the first line of the block whose value equals the failing value.
        // When none matches, it goes to the block's first line.
        int line = first;
        for (int l = first; l <= last; ++l) {
          if (ValueOf(lines[static_cast<std::size_t>(l - 1)]) == e.Value()) {
            line = l;
            break;
          }
        }
        out.push_back({line, std::string(e.what()) + ": applying the state \"" + state.name +
                                 "\" stops here and skips the rest of it",
                       "state-value", ValueColumn(lines[static_cast<std::size_t>(line - 1)])});
      } catch (const std::exception& e) {
        // Any other failure is reported at the block's first line, column 1.
        out.push_back({first, "applying this block of the state \"" + state.name + "\" fails: " + e.what(), "state-value", 1});
      }
    }
  }
}

}  // namespace ambrelet
